#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/internal/PictureDecoder.h"
#include "tests/graphics/GifFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

using testing_support::advance;
using testing_support::runUntil;
using testing_support::runUntilIdle;

namespace {

// What the delegate heard, with the page's height at each.
class HeightDelegate : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView& webView) override { events.push_back({"finish", webView.fittedHeight()}); }
    void webViewDidChangeContentHeight(ui::WebView& webView) override
    {
        events.push_back({"height", webView.fittedHeight()});
    }

    std::vector<std::pair<std::string, double>> events;
};

std::string bytesText(const std::optional<gfx::Image::Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::string png(gfx::Size size)
{
    return bytesText(gfx::Image::filled(gfx::Color{1, 0, 0, 1}, size).pngData());
}

// A page's pictures from a loopback site.
class WebViewPicturesTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);
    }

    void TearDown() override
    {
        releaseHeld();
        UiTest::TearDown();
    }

    // Serves `bytes` at `path` once the test releases it.
    void holdBack(const std::string& path, std::string bytes)
    {
        site.onPath(path, [this, bytes = std::move(bytes)](const loopback::ReceivedRequest&) {
            release.wait(false);
            return loopback::Reply::raw(bytes, "image/png");
        });
    }

    void releaseHeld()
    {
        release = true;
        release.notify_all();
    }

    std::atomic<bool> release{false};
    loopback::LoopbackService site{"ui-test-key"};
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<HeightDelegate> delegate = std::make_shared<HeightDelegate>();
};

TEST_F(WebViewPicturesTest, TheFinishWaitsForThePicturesUntilTheirTimeOutAndALateOneGrowsThePage)
{
    std::optional<testing_support::WorkHold> holding(std::in_place);
    holdBack("/late.png", png({60, 40}));
    web->loadHTMLString("<p>正文</p><img src=\"/late.png\"><p>末行</p>", site.url("/article/"));
    ASSERT_TRUE(runUntil([&] { return site.requestCount() == 1; }));
    runUntilIdle();
    advance(29);
    EXPECT_TRUE(delegate->events.empty()) << "a picture on its way holds the finish";
    EXPECT_TRUE(web->isLoading());

    advance(1.5);
    ASSERT_EQ(delegate->events.size(), 1u) << "but not past the request's time-out";
    EXPECT_EQ(delegate->events[0].first, "finish");
    EXPECT_FALSE(web->isLoading());
    const double withoutPicture = delegate->events[0].second;

    releaseHeld();
    holding.reset();
    ASSERT_TRUE(runUntil([&] { return delegate->events.size() == 2; }, 10)) << "the picture that came after all";
    EXPECT_EQ(delegate->events[1].first, "height");
    EXPECT_GT(delegate->events[1].second, withoutPicture + 20) << "the picture, 40 points tall, in its line";
    EXPECT_EQ(web->scrollView()->contentSize().height, delegate->events[1].second);

    // A picture that answers is waited for: the finish comes at the page's whole height, once.
    delegate->events.clear();
    site.onPath("/soon.png", loopback::Reply::raw(png({60, 40}), "image/png"));
    web->loadHTMLString("<p>正文</p><img src=\"/soon.png\"><p>末行</p>", site.url("/article/"));
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }, 10));
    testing_support::runUntilQuiet();
    ASSERT_EQ(delegate->events.size(), 1u);
    EXPECT_EQ(delegate->events[0].first, "finish");
    EXPECT_EQ(delegate->events[0].second, web->fittedHeight());
    EXPECT_GT(delegate->events[0].second, withoutPicture + 20);
}

// Large pictures shown small: each is decoded at most at 2^22 pixels, the page's together keep
// at most 128 MB (the rest left empty at their size), and no more than two decode at once.
TEST_F(WebViewPicturesTest, PicturesKeepABoundedSizeWhateverTheyState)
{
    const std::string largePng = png({2900, 1450});
    const std::string largeJpeg = bytesText(gfx::Image::filled(gfx::Color{0, 0, 1, 1}, {2900, 1450}).jpegData(0.5));
    const auto gif = graphics_test::makeGif(2900, 1450, {{.colorIndex = 1}});
    const std::string largeGif(gif.begin(), gif.end());
    std::vector<graphics_test::GifFrame> frames(8);
    for (int i = 0; i < 8; ++i)
        frames[i].colorIndex = i % 3;
    const auto animation = graphics_test::makeGif(2048, 2048, frames);
    const std::string animatedGif(animation.begin(), animation.end());
    constexpr std::size_t pageBound = std::size_t{128} << 20;
    constexpr std::size_t pictureBound = (std::size_t{1} << 22) * 4;

    struct Case {
        std::string name;
        std::vector<std::string> pictures;
        // Of each, shown 10 points wide.
        double shownHeight;
        std::size_t atMost;
    };
    const std::vector<Case> cases{
        {"twelve large PNGs", std::vector<std::string>(12, largePng), 5, pageBound},
        {"six large JPEGs and six GIFs", {largeJpeg, largeJpeg, largeJpeg, largeJpeg, largeJpeg, largeJpeg, largeGif,
                                          largeGif, largeGif, largeGif, largeGif, largeGif}, 5, pageBound},
        {"an animated GIF of large frames", {animatedGif}, 10, pictureBound},
    };
    int page = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string html = "<html><body style=\"margin:0\">";
        for (std::size_t i = 0; i < row.pictures.size(); ++i) {
            const std::string path = "/" + std::to_string(page) + "/" + std::to_string(i);
            site.onPath(path, loopback::Reply::raw(row.pictures[i], "image/png"));
            html += "<img style=\"display:block\" width=\"10\" src=\"" + path + "\">";
        }
        ++page;
        web->loadHTMLString(html + "</body></html>", site.url("/"));
        ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }, 60));
        delegate->events.clear();
        EXPECT_GT(web->pictureBytes(), 0u);
        EXPECT_LE(web->pictureBytes(), row.atMost);
        // Drawn or left empty, every picture keeps the box its stated size gives it.
        EXPECT_EQ(web->fittedHeight(), row.shownHeight * static_cast<double>(row.pictures.size()));
        EXPECT_FALSE(web->snapshot(1).pixels().empty());
    }
    EXPECT_LE(ui::internal::PictureDecoder::shared().peakRunning(), ui::internal::PictureDecoder::maxRunning);
}

} // namespace
