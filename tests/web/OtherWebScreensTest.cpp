/*
 * Two web screens are driven here against canned replies from the fixture's service: a video page
 * presented over a navigation stack and a plain page pushed onto it. SetUp registers the replies
 * first, because a screen asks for its address as soon as it is shown. Commands reach the video
 * page in two ways, by asking its load decision directly and by tapping links whose script calls
 * the client, and both must end in the same sheet or dismissal. Presented sheets collect in one
 * shared object, which is why it is reset before and after a test.
 */
#include "core/AppConfig.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "tests/web/ServiceScreenFixture.h"
#include "web/BaseWebView.h"
#include "web/VideoViewController.h"

namespace {

class OtherWebScreensTest : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        svc::SocialShare::shared().reset();
        svc::SocialShare::shared().setAppKey(AppConfig::value("analyticsAppKey"));
        // The title is what presentVideo waits for, and the link texts are the handles tapLink
        // uses, so changing either here means changing the tests too.
        service.onPath(VideoViewController::kVideoPath, loopback::Reply::raw(
            "<html><head><title>视频专区</title></head><body><p>名企宣讲视频</p>"
            "<a href=\"javascript:jobclient.shareFriends('t', '%E4%BD%A0')\">分享</a>"
            "<a href=\"javascript:jobclient.finish()\">关闭</a></body></html>"));
        service.onPath("/plain", loopback::Reply::raw("<html><head><title>普通页面</title></head><body>正文</body></html>"));
    }

    void TearDown() override
    {
        svc::SocialShare::shared().reset();
        ServiceScreenFixture::TearDown();
    }

    // Waits until the web view exists, has stopped loading and shows the served title; the null
    // check comes first because the other two dereference it. EXPECT is used since a fatal
    // assertion cannot leave a function that returns a value, so a timed-out page is still
    // returned.
    std::shared_ptr<VideoViewController> presentVideo()
    {
        showRoot(ui::ViewController::create());
        auto video = VideoViewController::create();
        navigation->presentViewController(video, false);
        EXPECT_TRUE(testing_support::runUntil(
            [&] { return video->web() && !video->web()->isLoading() && video->web()->pageTitle() == "视频专区"; }, 10));
        return video;
    }

    // Puts the question the web view would ask for a clicked link. False means the address is not
    // to be loaded, but a command in it has still been carried out.
    static bool decide(VideoViewController& video, const std::string& address)
    {
        return video.webViewShouldStartLoadWithRequestNavigationType(*video.web(), ui::URLRequest::withURL(address),
                                                                     ui::WebViewNavigationType::LinkClicked);
    }
};

TEST_F(OtherWebScreensTest, VideoPageSharesThroughTheReadySheetAndClosesItself)
{
    const double height = ui::Screen::main().bounds().height();
    auto video = presentVideo();
    EXPECT_EQ(video->url(), VideoViewController::kVideoPath);
    // The controller keeps the bare path it was given, while the request carries the full address
    // on the service.
    EXPECT_EQ(video->web()->request()->url, service.url(VideoViewController::kVideoPath));
    EXPECT_EQ(video->navView()->frame(), gfx::Rect(0, 0, 320, 20));
    EXPECT_EQ(video->navView()->backgroundColor(), gfx::Color::fromRgb255(63, 191, 190));
    EXPECT_EQ(video->web()->frame(), gfx::Rect(0, 20, 320, height - 20));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "video-page.png");

    // The bytes E4 BD A0 are the UTF-8 form of 你, so the sheet must hold the decoded text rather
    // than the escapes.
    EXPECT_FALSE(decide(*video, "objc://shareFriends?title=t&strShare=%E4%BD%A0"));
    auto sheets = svc::SocialShare::shared().presentedShareSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].text, "你");
    EXPECT_TRUE(sheets[0].appKeyMatched);
    EXPECT_EQ(sheets[0].imageName, "icon.png");
    EXPECT_EQ(sheets[0].channels,
              (std::vector<std::string>{"sina", "tencent", "email", "sms", "wechatSession", "wechatTimeline"}));

    // The page's own script reaches the same sheet.
    ASSERT_TRUE(video->web()->tapLink("分享"));
    // Sheets add up: the first came from the direct question, so the tapped link makes the count 2
    // and its sheet sits at index 1.
    ASSERT_TRUE(testing_support::runUntil([] { return svc::SocialShare::shared().presentedShareSheets().size() == 2; }, 5));
    EXPECT_EQ(svc::SocialShare::shared().presentedShareSheets()[1].text, "你");

    EXPECT_TRUE(decide(*video, service.url("/touch/zt/video/feedback")));
    ASSERT_TRUE(video->web()->tapLink("关闭"));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->presentedViewController() == nullptr; }, 5));
}

// Upright the screen is 320 by 568. Turned, the strip is 568 wide and the web view keeps 320 - 20
// = 300 of the height.
TEST_F(OtherWebScreensTest, VideoPageSpansTheLongSideWhileThePhoneLiesOnItsSide)
{
    using Orientation = fnd::Device::Orientation;
    auto video = presentVideo();
    auto& screen = ui::Screen::main();

    screen.rotate(Orientation::LandscapeLeft);
    EXPECT_EQ(video->navView()->frame(), gfx::Rect(0, 0, 568, 20));
    EXPECT_EQ(video->web()->frame(), gfx::Rect(0, 20, 568, 300));
    // At scale 1 a pixel is a point, so x 560 lies inside a strip 568 wide but beyond one left at
    // 320.
    const auto picture = screen.snapshot(1);
    testing_support::keepPicture(picture, "video-page-landscape.png");
    // The strip's colour runs to the far end of the long side.
    EXPECT_EQ(picture.colorAt(560, 10).premultipliedArgb(), gfx::Color::fromRgb255(63, 191, 190).premultipliedArgb());
    screen.rotate(Orientation::LandscapeRight);
    EXPECT_EQ(video->web()->frame(), gfx::Rect(0, 20, 568, 300));

    screen.rotate(Orientation::Portrait);
    EXPECT_EQ(video->navView()->frame(), gfx::Rect(0, 0, 320, 20));
    EXPECT_EQ(video->web()->frame(), gfx::Rect(0, 20, 320, 548));

    // The screen under it supports portrait only: it stays upright while the phone lies on its
    // side, and a page opened then starts turned; closed, it leaves that screen upright again.
    ASSERT_TRUE(video->web()->tapLink("关闭"));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->presentedViewController() == nullptr; }, 5));
    screen.rotate(Orientation::LandscapeLeft);
    EXPECT_EQ(navigation->view()->frame(), gfx::Rect(0, 0, 320, 568));
    auto turned = VideoViewController::create();
    navigation->presentViewController(turned, false);
    // Checked without waiting for the page, since the frame must be right as soon as the screen is
    // presented.
    EXPECT_EQ(turned->web()->frame(), gfx::Rect(0, 20, 568, 300));
    navigation->dismissViewController(false);
    EXPECT_EQ(navigation->view()->frame(), gfx::Rect(0, 0, 320, 568));
    EXPECT_EQ(screen.snapshot(1).pixelWidth(), 320);
}

// Both commands get false here just as they do on our own page, so the answer alone proves
// nothing. The empty sheet list and the page still being presented show that they were ignored.
TEST_F(OtherWebScreensTest, VideoCommandsOfAnotherHostDoNothing)
{
    auto video = presentVideo();
    video->web()->loadHTMLString("<html><head><title>别处</title></head></html>", "http://other.example/");
    // The commands may be asked only once the foreign page has replaced ours; before that they
    // would still count as our page's own.
    ASSERT_TRUE(testing_support::runUntil([&] { return video->web()->pageTitle() == "别处"; }, 10));
    EXPECT_FALSE(decide(*video, "objc://shareFriends?strShare=x"));
    EXPECT_FALSE(decide(*video, "objc://back"));
    testing_support::runUntilIdle();
    EXPECT_TRUE(svc::SocialShare::shared().presentedShareSheets().empty());
    EXPECT_EQ(navigation->presentedViewController(), video);
}

TEST_F(OtherWebScreensTest, PlainWebScreenLoadsItsAddressAndItsBackItemTellsPopBack)
{
    showRoot(ui::ViewController::create());
    navigation->setNavigationBarHidden(false, false);
    auto screen = BaseWebView::create();
    screen->setBaseWebUrl(service.url("/plain"));
    // Comparing the whole list with a single true at the end catches a second call as well as a
    // wrong value.
    std::vector<bool> told;
    screen->setPopBack([&](bool popped) { told.push_back(popped); });
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->mainWebView()->pageTitle() == "普通页面"; }, 10));
    // With the navigation bar shown, the page starts at y 64 and gives up the same 64 points of
    // height.
    EXPECT_EQ(screen->mainWebView()->frame(),
              gfx::Rect(0, 64, screen->view()->bounds().width(), screen->view()->bounds().height() - 64));
    EXPECT_EQ(screen->backButton()->frame().size, gfx::Size(50, 40));
    EXPECT_TRUE(showsText("返回"));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "plain-web-screen.png");

    ASSERT_TRUE(ui::Driver::tap(*screen->backButton()));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
    EXPECT_EQ(told, std::vector<bool>{true});
}

} // namespace
