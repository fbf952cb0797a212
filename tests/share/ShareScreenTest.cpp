/*
 * Checks the share panel from the tap on a channel to the post in the composer, with a loopback
 * service answering its requests. A test opens a panel with the settings it needs, taps a channel,
 * waits for a post or an alert, ends the post by pressing a composer button, and then looks at
 * what the service received. The replies are fixture fields that the service handlers read at each
 * request, so a test sets them before the tap. Tests that run a table of cases clear the recorded
 * requests before each row, because they count requests exactly.
 */
#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/ImageExtras.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/services/SocialShare.h"
#include "platform/services/StandIns.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShareComposerController.h"
#include "platform/ui/ViewQuery.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"
#include "tests/jobs/PostingFixture.h"

#include <set>

using loopback::Reply;

namespace {

// The first four are registered with service.on and looked up with sent(). The upload comes as a
// plain form, so it is registered with onPath and found by comparing request.path.
constexpr const char* kShareText = "/inviteCode/getShareText";
constexpr const char* kShareContent = "/inviteCode/getShareContent";
constexpr const char* kPhoneCheck = "/join/isPhoneAccount";
constexpr const char* kStatistic = "/logs/share";
constexpr const char* kUpload = "/personal/upload/shareimage";

// The order matters: a value is added to kChannelTagBase to find the button, and settled()
// compares the same numbers with the channel of the waiting post. Sms, for example, is 3 and finds
// the button tagged base + 3.
enum Channel { Sina, Tencent, Mail, Sms, WeChat, Moments };

// Holds the panel under test and the replies it gets. The helpers work on the last panel opened,
// so open() must come before tap() and settled().
class SharePanelTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as the lines below use the service for its address and
        // its handlers.
        PostingFixture::SetUp();
        // Both roots lead to the loopback service, so requests stay in the test. The other four
        // links all differ, which lets a test tell from a post which of them the panel chose.
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() },
                                              { "webRoot", service.baseURL() },
                                              { "shareLink", "http://s.example/share" },
                                              { "storeUrl", "http://s.example/store" },
                                              { "sloganLink", " http://s.example/d" },
                                              { "downloadUrl", "http://s.example/down" } });
        // The panel takes its icons from the package directory, so they must be there before it
        // opens. 120x120.png is also the picture of the personal centre's post, recognised there
        // by its width of 120.
        for (const char* name : { "share_sina.png", "share_tencent.png", "share_email.png", "share_sms.png",
                                  "share_wechat.png", "share_moments.png", "120x120.png", "btn_red.png" })
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        // The lambdas return the field as it is when the request arrives, so changing textReply
        // between two taps changes the second answer only. The statistic's reply is the same for
        // all tests.
        service.on(kShareContent, [this](const loopback::ReceivedRequest&) { return textReply; });
        service.on(kShareText, [this](const loopback::ReceivedRequest&) { return textReply; });
        service.on(kPhoneCheck, [this](const loopback::ReceivedRequest&) { return phoneReply; });
        service.on(kStatistic, Reply::success());
        service.onPath(kUpload, [this](const loopback::ReceivedRequest&) { return uploadReply; });
        signIn("1001");
    }

    // Starts from a fresh root, so screens left by an earlier table row do not stay under the new
    // panel. The default flag of 1 keeps the phone check out of the tests that do not deal with
    // it.
    std::shared_ptr<ShareViewController> open(const std::function<void(ShareViewController&)>& configure = {})
    {
        showRoot(ui::ViewController::create());
        panel = ShareViewController::create();
        panel->setKey("CLIENT_IF_CONTENT");
        panel->setFlag(1);
        // Runs after the defaults, so it can replace them, and before the push, so that the first
        // appearance already sees the settings. A flag of 0 set after the push would come too late
        // for that appearance's check.
        if (configure)
            configure(*panel);
        return push(panel);
    }

    void tap(Channel channel)
    {
        auto button = std::dynamic_pointer_cast<ui::Button>(
            ui::ViewQuery::findByTag(*panel->view(), ShareViewController::kChannelTagBase + channel));
        // A failed assertion here returns from the helper only; the calling test goes on to its
        // next line.
        ASSERT_TRUE(button);
        ui::Driver::tap(*button);
        testing_support::runUntilIdle();
    }

    // Waits until every channel's flow has ended or waits in the composer.
    bool settled()
    {
        // A waiting post excuses its own channel and no other. With a Mail post in the composer,
        // channel 2 may still be running, but a running channel 4 keeps the wait going.
        return waitFor([this] {
            const auto waiting = svc::SocialShare::shared().waitingPost();
            for (int i = 0; i < svc::kShareChannelCount; ++i)
                if (panel->channelRunning(i) && !(waiting && static_cast<int>(waiting->channel) == i))
                    return false;
            return true;
        });
    }

    // Gives an empty optional when no post appears in time, so callers assert on the result before
    // they read the post.
    std::optional<svc::SharePost> waitForPost()
    {
        if (!waitFor([] { return svc::SocialShare::shared().waitingPost().has_value(); }))
            return std::nullopt;
        return svc::SocialShare::shared().waitingPost();
    }

    // Ends the waiting post as the person would, in the composer.
    void press(const std::string& title)
    {
        auto composer = ui::ShareComposerController::visibleComposer();
        ASSERT_TRUE(composer);
        // The button is found by its visible text: 发送 sends the post and 取消 cancels it.
        auto button = ui::ViewQuery::findByText(*composer->view(), title);
        ASSERT_TRUE(button);
        ui::Driver::tap(*button);
        testing_support::runUntilIdle();
    }

    std::vector<loopback::ReceivedRequest> uploads() const
    {
        std::vector<loopback::ReceivedRequest> found;
        for (auto& request : service.requests())
            if (request.path == kUpload)
                found.push_back(request);
        return found;
    }

    // Puts a small JPEG where the panel looks for the screenshot. Its width of 8 pixels is how a
    // test recognises the picture again in the post.
    static void writeScreenshot()
    {
        const auto jpeg = gfx::Image::filled(gfx::Color::fromRgb255(200, 40, 40), { 8, 6 }).jpegData(0.5);
        ASSERT_TRUE(jpeg);
        fnd::FileManager::defaultManager().writeAtomically(Common::GetScrrenPath(), *jpeg);
    }

    // These defaults let a share succeed: a text is there, status 1 stands for a bound phone, and
    // the picture id 9001 ends up in the address of the shared page.
    Reply textReply = Reply::success({ { "content", "分享正文" } });
    Reply phoneReply = Reply::success({ { "status", 1 } });
    Reply uploadReply = Reply::success({ { "sharepicid", "9001" } });
    std::shared_ptr<ShareViewController> panel;
};

TEST_F(SharePanelTest, PanelShowsItsTitleAndKeepsTheTextKey)
{
    open();
    EXPECT_EQ(panel->title(), "分享");
    EXPECT_TRUE(showsText("分享"));
    EXPECT_EQ(panel->key(), "CLIENT_IF_CONTENT");
}

// The grid has cells 80 wide. Channel 5 is in column 1 of the second row, so its button starts at
// x = 100, y = 160, and its title at x = 90, y = 204, four below the button's lower edge.
TEST_F(SharePanelTest, SixChannelsLieFourToARowWithTheirIconsAndTitles)
{
    open();
    const char* titles[] = { "新浪微博", "腾讯微博", "邮件", "短信", "微信", "朋友圈" };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(titles[i]);
        auto button = std::dynamic_pointer_cast<ui::Button>(
            ui::ViewQuery::findByTag(*panel->view(), ShareViewController::kChannelTagBase + i));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), (gfx::Rect { (i % 4) * 80.0 + 20, i < 4 ? 80.0 : 160.0, 40, 40 }));
        EXPECT_TRUE(button->currentBackgroundImage());
        auto title = std::dynamic_pointer_cast<ui::Label>(ui::ViewQuery::findByText(*panel->view(), titles[i]));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->frame(), (gfx::Rect { (i % 4) * 80.0 + 10, button->frame().maxY() + 4, 60, 20 }));
    }
    // The default flag of 1 skips the check, and the overlay is not even created then.
    EXPECT_FALSE(panel->HUD()) << "no overlay without the phone check";
    testing_support::keepPicture(ui::Screen::main().snapshot(), "share-panel.png");
}

TEST_F(SharePanelTest, SignedOutATapAsksForASignInAndSendsNothing)
{
    // Removing this entry is what signs the person out; signIn() is called later to undo it.
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    open();
    tap(Mail);
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(top());
    ASSERT_TRUE(login);
    // The login screen must report back to the panel that opened it.
    EXPECT_EQ(login->delegate(), panel);

    // Back and signed in, the same tap fetches: the first one sent nothing.
    testing_support::advance(1);
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    signIn("1001");
    tap(Mail);
    ASSERT_TRUE(waitForPost());
    // The count covers both taps, so a request sent by the first, signed-out tap would make it
    // two.
    EXPECT_EQ(sent(kShareContent).size(), 1u);
}

// With flag 0 the panel needs a user as soon as it appears, so the login screen opens without a
// tap.
TEST_F(SharePanelTest, APanelCheckingThePhoneAsksForASignInFirstAndChecksNothingSignedOut)
{
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    open([](ShareViewController& share) { share.setFlag(0); });
    ASSERT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_EQ(std::dynamic_pointer_cast<UserLoginViewController>(top())->delegate(), panel);
    // Signed in on the way back, the check runs.
    signIn("1001");
    testing_support::advance(1);
    navigation->popViewController(false);
    // The request alone does not show that its reply was handled, so the wait also needs the
    // overlay to be gone. The order of the two conditions matters, as HUD() is only there once a
    // check has begun.
    ASSERT_TRUE(waitFor([&] { return !sent(kPhoneCheck).empty() && !panel->HUD()->isShowing(); }));
    EXPECT_EQ(top(), panel);
    EXPECT_EQ(panel->HUD()->labelText(), ShareViewController::kLoadingText);
}

// Status 0 leads to the binding screen, status 1 leaves the panel as it is, and a dropped
// connection shows an alert and also stays on the panel. Each row goes through two appearances to
// show that the result of the first is not remembered.
TEST_F(SharePanelTest, ThePhoneCheckRunsAtEveryAppearanceAndDecidesWhatFollows)
{
    struct Case {
        const char* name;
        Reply reply;
        bool binding;
        const char* alert;
    };
    const Case cases[] = {
        { "no phone", Reply::success({ { "status", 0 } }), true, nullptr },
        { "bound", Reply::success({ { "status", 1 } }), false, nullptr },
        { "refused", Reply::dropConnection(), false, "提示/请检查网络连接！" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The wait below compares the number of checks with the appearance, so each row has to
        // start from zero.
        service.clearRequests();
        phoneReply = row.reply;
        open([](ShareViewController& share) { share.setFlag(0); });
        for (std::size_t appearance = 1; appearance <= 2; ++appearance) {
            ASSERT_TRUE(waitFor([&] {
                // The count must be 1 at the first appearance and 2 at the second. The overlay,
                // the binding screen and the alert are waited for too, since they follow the reply
                // and not the request.
                return sent(kPhoneCheck).size() == appearance && !panel->HUD()->isShowing()
                    && (!row.binding || std::dynamic_pointer_cast<BindingViewController>(top()))
                    && (!row.alert || alertCount() > 0);
            }));
            if (row.alert) {
                EXPECT_EQ(answerAlert(), row.alert);
            }
            EXPECT_EQ(std::dynamic_pointer_cast<BindingViewController>(top()) != nullptr, row.binding);
            if (appearance == 2)
                break;
            // Coming back (from the binding screen, or from any screen above) checks again.
            if (!row.binding)
                navigation->pushViewController(ui::ViewController::create(), false);
            testing_support::runUntilIdle();
            navigation->popToViewController(panel, false);
            testing_support::runUntilIdle();
        }
        EXPECT_EQ(sent(kPhoneCheck).front().parameter->value("userId", fnd::Value()), "1001");
    }
}

// The check is looked for only after a whole share has reached the composer, which gives a wrongly
// sent one time to arrive.
TEST_F(SharePanelTest, APanelWithItsFlagSetNeverChecks)
{
    open();
    tap(Sms);
    ASSERT_TRUE(waitForPost());
    EXPECT_TRUE(sent(kPhoneCheck).empty());
}

// With ifUserId 1 the company replaces each {0} and the school each {1}, and an unset school
// becomes empty text. With 0 the service's text stays as it is. A preset text takes the place of
// the service's text, and a ready text takes the place of both.
TEST_F(SharePanelTest, TheTextComesByKeyWithItsPlaceholdersOrAsTheOpenerSetIt)
{
    struct Case {
        const char* name;
        int ifUserId;
        std::string content;
        std::optional<std::string> company, school, preset, ready;
        std::string shared;
    };
    // In the first row {0}在{1}{0} becomes 星河科技在北京大学星河科技, so a placeholder used twice is replaced
    // twice.
    const Case cases[] = {
        { "placeholders", 1, "{0}在{1}{0}", "星河科技", "北京大学", {}, {}, "星河科技在北京大学星河科技" },
        { "unset school", 1, "{0}在{1}", "星河科技", {}, {}, {}, "星河科技在" },
        { "by user", 0, "{0}在{1}", "星河科技", "北京大学", {}, {}, "{0}在{1}" },
        { "preset", 0, "服务的话", {}, {}, "页面的邀请", {}, "页面的邀请" },
        { "ready text", 0, "服务的话", {}, {}, "页面的邀请", "现成的话", "现成的话" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        svc::resetStandIns();
        textReply = Reply::success({ { "content", row.content } });
        open([&](ShareViewController& share) {
            share.setKey("KEY");
            share.setIfUserId(row.ifUserId);
            if (row.company)
                share.setCompany(*row.company);
            if (row.school)
                share.setSchool(*row.school);
            if (row.preset)
                share.setInviteCode(*row.preset);
            if (row.ready)
                share.setSharContent(*row.ready);
        });
        // The page shows the preset even in the last row, where the ready text is the one shared.
        if (row.preset) {
            EXPECT_TRUE(showsText(*row.preset)) << "a page's text shows before anything is posted";
        }
        tap(Mail);
        const auto post = waitForPost();
        ASSERT_TRUE(post);
        EXPECT_EQ(post->channel, svc::ShareChannel::Email);
        EXPECT_EQ(post->text, row.shared);
        EXPECT_FALSE(post->picture);
        // The value also chooses the request: 1 asks by key alone, 0 by user and key. The preset
        // and ready rows expect a request as well, so the text is fetched even when it is not
        // used.
        if (row.ifUserId == 1) {
            ASSERT_EQ(sent(kShareText).size(), 1u);
            EXPECT_EQ(*sent(kShareText).front().parameter, (fnd::Value { { "key", "KEY" } }));
            EXPECT_TRUE(sent(kShareText).front().parameterWasEnciphered);
        } else {
            ASSERT_EQ(sent(kShareContent).size(), 1u);
            EXPECT_EQ(*sent(kShareContent).front().parameter, (fnd::Value { { "userId", "1001" }, { "key", "KEY" } }));
        }
        // Ending the post and answering its alert leaves nothing on screen that the next row could
        // take for its own.
        press("发送");
        EXPECT_EQ(answerAlert(), "提示/分享成功！");
    }
}

// A reply that arrives with an error code ends the flow without a post. This differs from a
// connection that breaks, which posts a fallback text.
TEST_F(SharePanelTest, ARefusedTextSharesNothingAndShowsNothing)
{
    textReply = Reply::envelope(3001, "没有内容");
    open();
    tap(Mail);
    // No post is expected, so the test waits for the flow to end; checking at once would pass
    // before the reply came.
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(kShareContent).size(), 1u);
    EXPECT_TRUE(svc::SocialShare::shared().posts().empty());
    EXPECT_EQ(alertCount(), 0u);
}

// The seminar settings and the upload are switched on so that their absence means something: the
// fallback goes out with neither a picture nor a statistic, though the person still sees the
// success alert.
TEST_F(SharePanelTest, AFetchThatFailsPostsTheFallbackToTheTappedChannelWithoutTheStatistic)
{
    textReply = Reply::dropConnection();
    open([](ShareViewController& share) {
        share.setIsSeminar(true);
        share.setDicParama({ { "userid", "1001" }, { "type", "8" }, { "activityid", "T1" }, { "channel", "1" } });
        share.setIsUpLoadImage(1);
    });
    tap(WeChat);
    const auto post = waitForPost();
    ASSERT_TRUE(post);
    EXPECT_EQ(post->channel, svc::ShareChannel::WeChatSession);
    EXPECT_EQ(post->text, std::string(ShareViewController::kFallbackText) + "http://s.example/store");
    EXPECT_FALSE(post->picture);
    EXPECT_TRUE(uploads().empty());
    press("发送");
    EXPECT_EQ(answerAlert(), "提示/分享成功！");

    // A share that goes through reports its statistic; it is the only one reported.
    textReply = Reply::success({ { "content", "分享正文" } });
    tap(Sms);
    ASSERT_TRUE(waitForPost());
    press("发送");
    ASSERT_TRUE(waitFor([&] { return !sent(kStatistic).empty(); }));
    // Counted after both shares, so a statistic sent for the fallback would show up here as a
    // second one.
    ASSERT_EQ(sent(kStatistic).size(), 1u);
    // The opener set channel 1; the panel puts in the number of the tapped channel, which is 8 for
    // Sms.
    EXPECT_EQ(sent(kStatistic).front().parameter->value("channel", fnd::Value()), "8");
}

TEST_F(SharePanelTest, EachTextReplyPostsToTheChannelTappedForItAndABusyChannelTakesNoTap)
{
    int served = 0;
    service.on(kShareContent, [&served](const loopback::ReceivedRequest&) {
        // Both taps come before the first reply.
        auto reply = Reply::success({ { "content", "分享正文" } });
        // Only the first reply is held back, so the second can overtake it. A panel that matched
        // replies to taps by their order could then post to the wrong channel.
        if (served++ == 0)
            reply.after(0.5);
        return reply;
    });
    open();
    tap(Mail);
    // The Mail flow is still waiting for its text, so this tap is dropped: three taps lead to two
    // requests and two posts.
    tap(Mail);
    tap(Sms);
    ASSERT_TRUE(waitFor([] { return svc::SocialShare::shared().postCount() == 2; }));
    EXPECT_EQ(sent(kShareContent).size(), 2u);
    // A set, because the order in which the two posts arrive is not fixed.
    std::set<svc::ShareChannel> channels;
    for (const auto& post : svc::SocialShare::shared().posts())
        channels.insert(post.channel);
    EXPECT_EQ(channels, (std::set<svc::ShareChannel> { svc::ShareChannel::Email, svc::ShareChannel::Sms }));
    // The posts are shown one after the other, so each press ends one of them. Whichever is
    // cancelled, exactly one success alert remains.
    press("取消");
    press("发送");
    EXPECT_EQ(answerAlert(), "提示/分享成功！");
    EXPECT_EQ(alertCount(), 0u) << "a cancelled post shows nothing";
}

// Only the two WeChat channels upload, and only when asked to. A successful upload gives the post
// the screenshot and the link of its page; an upload that fails, or returns no picture id, ends in
// an alert with no post. Without an upload the post gets the packaged share link and no picture.
TEST_F(SharePanelTest, WeChatUploadsTheScreenshotAndLinksToItsPage)
{
    struct Case {
        const char* name;
        Channel channel;
        int upload;
        Reply reply;
        bool uploads;
        const char* alert;
        bool picture;
        std::string link;
        // Only the last row sets this to false. The panel then fails before it sends anything, so
        // that row expects an alert but no upload.
        bool screenshot = true;
    };
    // The last part of the path is the sharepicid from the upload's reply.
    const std::string page = "http://127.0.0.1:80/touch/zt/ssshare/index/9001";
    const Case cases[] = {
        { "chat", WeChat, 1, Reply::success({ { "sharepicid", "9001" } }), true, nullptr, true, page },
        { "moments", Moments, 1, Reply::success({ { "sharepicid", "9001" } }), true, nullptr, true, page },
        { "refused", WeChat, 1, Reply::envelope(3001, "失败"), true, "提示/分享失败", false, "" },
        { "no connection", WeChat, 1, Reply::dropConnection(), true, "提示/分享失败", false, "" },
        { "mail", Mail, 1, Reply::success(), false, nullptr, false, "" },
        { "no upload asked", WeChat, 0, Reply::success(), false, nullptr, false, "http://s.example/share" },
        { "no picture id", WeChat, 1, Reply::success({ { "sharepicid", "" } }), true, "提示/分享失败", false, "" },
        { "no data", Moments, 1, Reply::success(), true, "提示/分享失败", false, "" },
        { "no screenshot", WeChat, 1, Reply::success({ { "sharepicid", "9001" } }), false, "提示/分享失败", false, "",
          false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        svc::resetStandIns();
        // The file of the row before must go, or the row without a screenshot would find one.
        Common::removeItemAtPath(Common::GetScrrenPath());
        if (row.screenshot)
            writeScreenshot();
        uploadReply = row.reply;
        open([&](ShareViewController& share) { share.setIsUpLoadImage(row.upload); });
        tap(row.channel);
        if (row.alert) {
            ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
            EXPECT_EQ(answerAlert(), row.alert);
            // The flow has to be over before the posts are counted, so that a post made after the
            // alert would still be noticed.
            ASSERT_TRUE(settled());
            EXPECT_TRUE(svc::SocialShare::shared().posts().empty());
        } else {
            const auto post = waitForPost();
            ASSERT_TRUE(post);
            EXPECT_EQ(post->text, "分享正文");
            EXPECT_EQ(post->picture.has_value(), row.picture);
            EXPECT_EQ(post->link, row.link);
            if (row.picture) {
                EXPECT_EQ(post->picture->pixelWidth(), 8);
                // Both addresses are set, whichever of the two channels was tapped.
                EXPECT_EQ(svc::SocialShare::shared().weChatSessionURL(), page);
                EXPECT_EQ(svc::SocialShare::shared().weChatTimelineURL(), page);
            }
        }
        const auto sentUploads = uploads();
        ASSERT_EQ(sentUploads.size(), row.uploads ? 1u : 0u);
        if (row.uploads) {
            const auto& upload = sentUploads.front();
            // Unlike the text requests, the upload carries its user and file as separate parts of
            // a form.
            EXPECT_FALSE(upload.envelope) << "a plain form";
            ASSERT_TRUE(upload.part("userId"));
            EXPECT_EQ(upload.part("userId")->content, "1001");
            ASSERT_TRUE(upload.part("file"));
            EXPECT_EQ(upload.part("file")->fileName, std::optional<std::string>("image.jpg"));
            EXPECT_EQ(upload.part("file")->contentType, "image/jpeg");
            // These two bytes begin every JPEG file, so the part holds the image itself and not,
            // say, its path.
            EXPECT_EQ(upload.part("file")->content.substr(0, 2), "\xFF\xD8");
        }
    }
}

// The share class outweighs the upload setting: although an upload is asked for, the post takes
// the slogan, the packaged icon and the download link, and nothing is uploaded.
TEST_F(SharePanelTest, ThePersonalCentreSharesTheSloganToMomentsWithoutAnUpload)
{
    open([](ShareViewController& share) {
        share.setShareClass(ShareViewController::kIndividualCenter);
        share.setIsUpLoadImage(1);
    });
    tap(Moments);
    const auto post = waitForPost();
    ASSERT_TRUE(post);
    // The space before the link comes from the packaged sloganLink, which begins with one.
    EXPECT_EQ(post->text, std::string(ShareViewController::kSlogan) + " http://s.example/d");
    ASSERT_TRUE(post->picture);
    EXPECT_EQ(post->picture->pixelWidth(), 120);
    EXPECT_EQ(post->link, "http://s.example/down");
    EXPECT_TRUE(uploads().empty());

    // The composer must name the channel and show the link, so the person sees where the post goes
    // before sending it.
    auto composer = ui::ShareComposerController::visibleComposer();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(ui::ViewQuery::findByText(*composer->view(), "朋友圈"));
    EXPECT_TRUE(ui::ViewQuery::findByText(*composer->view(), "链接：http://s.example/down"));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "share-composer.png");
    press("发送");
    EXPECT_EQ(answerAlert(), "提示/分享成功！");
}

// The first post is cancelled and the second sent, both to Moments, so a single statistic at the
// end belongs to the second.
TEST_F(SharePanelTest, TheStatisticGoesOutOnlyAfterAPostThatWentOut)
{
    open([](ShareViewController& share) {
        share.setIsSeminar(true);
        share.setDicParama({ { "userid", "1001" }, { "type", "8" }, { "activityid", "T1" }, { "channel", "1" } });
    });
    tap(Moments);
    ASSERT_TRUE(waitForPost());
    press("取消");
    tap(Moments);
    ASSERT_TRUE(waitForPost());
    press("发送");
    ASSERT_TRUE(waitFor([&] { return !sent(kStatistic).empty(); }));
    ASSERT_EQ(sent(kStatistic).size(), 1u) << "nothing for the cancelled post";
    const auto statistic = sent(kStatistic).front();
    EXPECT_FALSE(statistic.parameterWasEnciphered);
    // The opener's values go out unchanged apart from the channel, where 9 for Moments replaces
    // the 1 that was set.
    EXPECT_EQ(*statistic.parameter,
              (fnd::Value { { "userid", "1001" }, { "type", "8" }, { "activityid", "T1" }, { "channel", "9" } }));
}

} // namespace
