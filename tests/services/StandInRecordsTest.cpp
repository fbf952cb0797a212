#include "platform/graphics/Image.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/services/LocationSimulator.h"
#include "platform/services/QQPlatform.h"
#include "platform/services/SocialShare.h"
#include "platform/services/StandIns.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A day of use, in calls: each record must hold only its latest entries and count them all.
constexpr int kCalls = 100;

class StandInRecords : public testing::Test {
protected:
    void SetUp() override { svc::resetStandIns(); }
    void TearDown() override
    {
        // The reset does not remove a presenter, so it is taken away here by hand.
        svc::SocialShare::shared().setComposerPresenter({});
        // Whatever waits on the main loop (a geocoder's answer) goes before the next test.
        testing_support::runUntilIdle();
        svc::resetStandIns();
    }
};

// Turns a list of records into comparable strings, keeping its order. Callers name T outright
// because it cannot be deduced from a lambda passed as a std::function; with T given, the lambda
// converts.
template <typename T>
std::vector<std::string> keysOf(const std::vector<T>& entries, const std::function<std::string(const T&)>& key)
{
    std::vector<std::string> keys;
    for (const auto& entry : entries)
        keys.push_back(key(entry));
    return keys;
}

TEST_F(StandInRecords, EachRecordKeepsItsLatestEntriesAndCountsThemAll)
{
    auto& share = svc::SocialShare::shared();
    auto& qq = svc::QQPlatform::shared();
    auto& world = svc::LocationSimulator::shared();
    auto manager = svc::LocationManager::create();
    // An empty standing answer lets the geocoding requests below be answered as they come, so that
    // none is left waiting. The answers still pass through the main loop, which TearDown runs.
    world.setStandingGeocodeAnswer(svc::LocationSimulator::GeocodeAnswer {});

    // One row describes one record: how to add to it, what call i should leave, and how to read
    // its entries and its count. The functions capture this test's locals by reference, so rows
    // must not outlive the test.
    struct Row {
        const char* record;
        std::function<void(int)> call;
        // The key of the entry call i leaves.
        std::function<std::string(int)> key;
        // The kept entries, oldest first, each as its key.
        std::function<std::vector<std::string>()> kept;
        std::function<std::size_t()> count;
    };
    using Request = svc::LocationSimulator::AuthorizationRequest;
    const auto number = [](int i) { return std::to_string(i); };
    const std::vector<Row> rows {
        { "addresses handed to sharing", [&](int i) { share.handleOpenURL("wx1://oauth?code=" + number(i)); },
          [&](int i) { return "wx1://oauth?code=" + number(i); }, [&] { return share.openedURLs(); },
          [&] { return share.openedURLCount(); } },
        { "share sheets", [&](int i) { share.presentShareSheet("key", number(i), "icon.png", { "微信" }); }, number,
          [&] {
              return keysOf<svc::SocialShare::ShareSheet>(share.presentedShareSheets(),
                                                          [](const auto& sheet) { return sheet.text; });
          },
          [&] { return share.presentedShareSheetCount(); } },
        { "direct posts",
          [&](int i) {
              // Each post is ended before the next is made. Otherwise the posts would queue up,
              // and the row would test waiting posts in place of kept ones.
              share.postShare(svc::ShareChannel::Sms, number(i), std::nullopt, {}, nullptr);
              share.finishPost(svc::kSharePostSucceeded);
          },
          number, [&] { return keysOf<svc::SharePost>(share.posts(), [](const auto& post) { return post.text; }); },
          [&] { return share.postCount(); } },
        { "addresses handed to QQ", [&](int i) { qq.handleOpenURL("tencent1://" + number(i)); },
          [&](int i) { return "tencent1://" + number(i); }, [&] { return qq.openedURLs(); },
          [&] { return qq.openedURLCount(); } },
        { "authorisation requests",
          [&](int i) {
              // Every third request asks for permanent use, so the two kinds form a pattern. Calls
              // 97, 98 and 99 leave "in use", "in use", "always"; a record that lost its order or
              // kept the wrong end would break that pattern.
              if (i % 3 == 0)
                  manager->requestAlwaysAuthorization();
              else
                  manager->requestWhenInUseAuthorization();
          },
          [](int i) { return std::string(i % 3 == 0 ? "always" : "in use"); },
          [&] {
              return keysOf<Request>(world.authorizationRequests(), [](const Request& request) {
                  return std::string(request == Request::Always ? "always" : "in use");
              });
          },
          [&] { return world.authorizationRequestCount(); } },
        { "geocoding requests", [&](int i) { svc::Geocoder().reverseGeocodeLocation({ 29.0, 100.0 + i }, nullptr); },
          number,
          [&] {
              return keysOf<svc::Location>(world.geocodeRequests(), [](const svc::Location& location) {
                  // Undoes the longitude built from the call number: call 99 asks for 199.0 and
                  // gives back "99". Whole numbers of this size are exact in a double, so the cast
                  // loses nothing.
                  return std::to_string(static_cast<int>(location.longitude) - 100);
              });
          },
          [&] { return world.geocodeRequestCount(); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record);
        std::vector<std::string> latest;
        // Builds the expected keys from the last kKeptRecords call numbers, ending at 99. The cast
        // keeps the subtraction signed, and kKeptRecords must not exceed kCalls or the first
        // number would be negative.
        for (int i = kCalls - static_cast<int>(svc::kKeptRecords); i < kCalls; ++i)
            latest.push_back(row.key(i));
        for (int i = 0; i < kCalls; ++i)
            row.call(i);
        // The count covers dropped entries too, so it is 100 whatever the limit on kept entries.
        EXPECT_EQ(row.count(), static_cast<std::size_t>(kCalls));
        EXPECT_EQ(row.kept(), latest);
    }

    // The same rows are read once more, now without calls, to show that the reset clears the
    // counts as well as the entries.
    svc::resetStandIns();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record);
        EXPECT_EQ(row.count(), 0u);
        EXPECT_TRUE(row.kept().empty());
    }
}

// Remembers whether each post it was asked to show came with its picture.
class PictureCheckingPresenter final : public svc::ShareComposerPresenter {
public:
    void presentComposer(const std::shared_ptr<ui::ViewController>&, const svc::SharePost& post) override
    {
        // The picture is noted at the moment of showing, because the record may let go of it once
        // the post has ended.
        shown.push_back(post.text + (post.picture ? " with its picture" : " without a picture"));
    }
    void dismissComposer() override { }

    std::vector<std::string> shown;
};

TEST_F(StandInRecords, ADayOfSharingHoldsThePicturesOfOnlyTheLatestPosts)
{
    auto& share = svc::SocialShare::shared();
    auto presenter = std::make_shared<PictureCheckingPresenter>();
    share.setComposerPresenter(presenter);
    // A screenshot of the posting, as the share panel decodes it: 640 × 1136 pixels, 2.9 MB.
    const auto screenshot = [] { return gfx::Image::filled(gfx::Color::white(), { 640, 1136 }); };
    // Four bytes for each pixel, which makes 2,908,160 bytes for one screenshot.
    const std::size_t pictureBytes = 640 * 1136 * 4;

    for (int i = 0; i < kCalls; ++i) {
        share.postShare(svc::ShareChannel::WeChatSession, std::to_string(i), screenshot(), {}, nullptr);
        // Ending each post at once means none is waiting, so the limit on kept pictures applies to
        // all of them when the total is read.
        ASSERT_TRUE(share.finishPost(svc::kSharePostSucceeded));
    }
    EXPECT_EQ(share.postCount(), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(share.pictureBytes(), svc::SocialShare::kKeptPictures * pictureBytes);
    const auto posts = share.posts();
    ASSERT_EQ(posts.size(), svc::kKeptRecords);
    EXPECT_EQ(posts.back().text, std::to_string(kCalls - 1)) << "the last post is the one made last";
    EXPECT_EQ(posts.back().responseCode, svc::kSharePostSucceeded);
    // True for the last kKeptPictures entries. With 5 posts and 2 pictures kept, index 3 gives 5
    // >= 5 and has its picture, while index 2 gives 4 >= 5 and has none. Adding on the left avoids
    // subtracting unsigned sizes.
    for (std::size_t i = 0; i < posts.size(); ++i)
        EXPECT_EQ(posts[i].picture.has_value(), i + svc::SocialShare::kKeptPictures >= posts.size()) << posts[i].text;

    // Posts made while one waits keep their pictures until each is shown and ended.
    presenter->shown.clear();
    // Two more than the record normally keeps, so the queue outgrows the usual limit and still may
    // not lose a post.
    const int queued = static_cast<int>(svc::kKeptRecords) + 2;
    for (int i = 0; i < queued; ++i)
        share.postShare(svc::ShareChannel::WeChatTimeline, "queued " + std::to_string(i), screenshot(), {}, nullptr);
    // The total is exactly that of the queued posts, so the pictures kept from the finished posts
    // above have already made way.
    EXPECT_EQ(share.pictureBytes(), static_cast<std::size_t>(queued) * pictureBytes);
    // Each call ends the post on show and brings up the next. The loop stops when finishPost finds
    // nothing waiting and returns false.
    while (share.finishPost(svc::kSharePostSucceeded)) {
    }
    ASSERT_EQ(presenter->shown.size(), static_cast<std::size_t>(queued));
    for (int i = 0; i < queued; ++i)
        EXPECT_EQ(presenter->shown[i], "queued " + std::to_string(i) + " with its picture");
    // Once the queue has drained, the usual picture limit holds again.
    EXPECT_EQ(share.pictureBytes(), svc::SocialShare::kKeptPictures * pictureBytes);
    EXPECT_EQ(share.postCount(), static_cast<std::size_t>(kCalls + queued));
}

} // namespace
