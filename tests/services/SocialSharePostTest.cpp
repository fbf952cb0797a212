#include "platform/graphics/Image.h"
#include "platform/services/SocialShare.h"
#include "platform/services/StandIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the screen layer: remembers what it was asked to show and to take away.
class RecordingPresenter final : public svc::ShareComposerPresenter {
public:
    void presentComposer(const std::shared_ptr<ui::ViewController>&, const svc::SharePost& post) override
    {
        shown.push_back(post.text);
    }
    // A count is enough here, since one post is on show at a time.
    void dismissComposer() override { ++dismissed; }

    std::vector<std::string> shown;
    int dismissed = 0;
};

class SocialSharePostTest : public testing::Test {
protected:
    void SetUp() override
    {
        svc::resetStandIns();
        share.setComposerPresenter(presenter);
    }
    void TearDown() override
    {
        // Handing over an empty presenter is a step of its own because the reset leaves the
        // presenter in place. Without it, later tests in the process would run with this one
        // installed.
        share.setComposerPresenter({});
        svc::resetStandIns();
    }

    // Posts without a picture and appends the response code to codes when the post ends. The
    // completion holds the bare pointer, so the vector must live until then; null means the code
    // is dropped.
    void post(svc::ShareChannel channel, std::string text, std::vector<int>* codes = nullptr)
    {
        share.postShare(channel, std::move(text), std::nullopt, {}, [codes](int code) {
            if (codes)
                codes->push_back(code);
        });
    }

    svc::SocialShare& share = svc::SocialShare::shared();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(SocialSharePostTest, WeChatPostsCarryTheLinkInForceAndOtherChannelsNone)
{
    // One call sets the link for both the session and the timeline. Each can then be changed by
    // itself, as the timeline link is below.
    share.setWeChatAppId("wx1", "secret", "http://s.example/share");
    EXPECT_EQ(share.weChatSessionURL(), "http://s.example/share");
    EXPECT_EQ(share.weChatTimelineURL(), "http://s.example/share");

    share.setWeChatTimelineURL("http://s.example/down");
    post(svc::ShareChannel::WeChatSession, "a");
    post(svc::ShareChannel::WeChatTimeline, "b");
    post(svc::ShareChannel::Email, "c");
    // Changed after the three posts were made and before they are read. The first post must still
    // carry the old link, so a link is copied at posting time and not looked up later.
    share.setWeChatSessionURL("http://s.example/later");

    const auto posts = share.posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].link, "http://s.example/share");
    EXPECT_EQ(posts[1].link, "http://s.example/down");
    EXPECT_EQ(posts[2].link, "");
    // A link stays until set again: a later post carries the new one.
    post(svc::ShareChannel::WeChatSession, "d");
    EXPECT_EQ(share.posts().back().link, "http://s.example/later");
}

TEST_F(SocialSharePostTest, PostsWaitInTurnAndEachCompletionHearsItsOwnCode)
{
    std::vector<int> first;
    std::vector<int> second;
    post(svc::ShareChannel::Email, "邮件正文", &first);
    post(svc::ShareChannel::Sms, "短信正文", &second);
    // The second post is recorded but not shown while the first is waiting, and waitingPost names
    // the one on show.
    EXPECT_EQ(presenter->shown, std::vector<std::string>{ "邮件正文" });
    ASSERT_TRUE(share.waitingPost());
    EXPECT_EQ(share.waitingPost()->channel, svc::ShareChannel::Email);

    // Ending the first post calls its completion with 200 and brings up the second at once. The
    // second vector stays empty, so a code goes to the oldest waiting post alone.
    EXPECT_TRUE(share.finishPost(svc::kSharePostSucceeded));
    EXPECT_EQ(first, std::vector<int>{ 200 });
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{ "邮件正文", "短信正文" }));

    EXPECT_TRUE(share.finishPost(svc::kSharePostCancelled));
    EXPECT_EQ(second, std::vector<int>{ svc::kSharePostCancelled });
    EXPECT_EQ(presenter->dismissed, 2);
    EXPECT_FALSE(share.waitingPost());
    // With nothing waiting, finishPost returns false and calls no completion, so the first vector
    // still holds one code.
    EXPECT_FALSE(share.finishPost(200));
    EXPECT_EQ(first.size(), 1u);

    const auto posts = share.posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].responseCode, 200);
    EXPECT_EQ(posts[1].responseCode, svc::kSharePostCancelled);
}

TEST_F(SocialSharePostTest, APostKeepsItsPictureAndResetForgetsPostsButNotThePresenter)
{
    share.postShare(svc::ShareChannel::WeChatSession, "图", gfx::Image::filled(gfx::Color::white(), { 4, 3 }), {},
                    nullptr);
    ASSERT_TRUE(share.posts().front().picture);
    EXPECT_EQ(share.posts().front().picture->pixelWidth(), 4);
    EXPECT_TRUE(share.finishPost(200)); // a post without a completion ends quietly

    // The presenter was installed before this reset and is not installed again, so the post below
    // can be shown only if the reset left it alone.
    svc::resetStandIns();
    EXPECT_TRUE(share.posts().empty());
    post(svc::ShareChannel::Sms, "again");
    EXPECT_EQ(presenter->shown.back(), "again");
}

TEST_F(SocialSharePostTest, ChannelsHaveTheirTitlesAndIconsInPanelOrder)
{
    // The position in this table is the numeric value of the channel. A new channel needs its row
    // at the same place, since the loop runs to kShareChannelCount and indexes the table without a
    // bounds check.
    const std::vector<std::pair<std::string, std::string>> expected {
        { "新浪微博", "share_sina.png" }, { "腾讯微博", "share_tencent.png" }, { "邮件", "share_email.png" },
        { "短信", "share_sms.png" },       { "微信", "share_wechat.png" },      { "朋友圈", "share_moments.png" },
    };
    for (int i = 0; i < svc::kShareChannelCount; ++i) {
        const auto channel = static_cast<svc::ShareChannel>(i);
        EXPECT_EQ(svc::SocialShare::channelTitle(channel), expected[i].first);
        EXPECT_EQ(svc::SocialShare::iconName(channel), expected[i].second);
    }
}

} // namespace
