#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/engine/PictureDecoder.h"
#include "platform/web/engine/WebViewDocument.h"
#include "tests/graphics/GifFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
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
    EXPECT_LE(web::PictureDecoder::shared().peakRunning(), web::PictureDecoder::maxRunning);
}

// Photos are decoded at the size they are drawn in device pixels, from the bytes they came as:
// ten 4000x3000 photos under max-width:100% are all drawn within the page's budget, a hundred
// too, and a wider view has them decoded again, larger; drawn larger than the budget allows,
// those past it stay empty.
TEST_F(WebViewPicturesTest, PhotosAreDecodedAtTheSizeTheyAreDrawn)
{
    constexpr std::size_t pageBound = std::size_t{128} << 20;
    std::vector<gfx::Color> colours;
    std::vector<std::string> photos;
    for (int i = 0; i < 10; ++i) {
        colours.push_back(gfx::Color{0.1 * i, 0.9 - 0.08 * i, 0.5, 1});
        photos.push_back(bytesText(gfx::Image::filled(colours.back(), {4000, 3000}).jpegData(0.8)));
    }
    const auto article = [&](int count) {
        std::string html = "<html><head><style>img{max-width:100%}</style></head><body><h1>照片</h1>";
        for (int i = 0; i < count; ++i) {
            const std::string path = "/photo/" + std::to_string(count) + "/" + std::to_string(i) + ".jpg";
            site.onPath(path, loopback::Reply::raw(photos[static_cast<std::size_t>(i % 10)], "image/jpeg"));
            html += "<p>第" + std::to_string(i + 1) + "张</p><img src=\"" + path + "\">";
        }
        return html + "<p>完</p></body></html>";
    };
    // How much of the shot shows the photo's colour.
    const auto shows = [](const gfx::Image& shot, const gfx::Color& colour) {
        std::size_t count = 0;
        for (int y = 0; y < shot.pixelHeight(); y += 2) {
            for (int x = 0; x < shot.pixelWidth(); x += 2) {
                const gfx::Color seen = shot.colorAt(x, y);
                count += std::abs(seen.red - colour.red) < 0.04 && std::abs(seen.green - colour.green) < 0.04
                    && std::abs(seen.blue - colour.blue) < 0.04;
            }
        }
        return count;
    };
    const auto photoURL = [&](int count, int i) { return site.url("/photo/" + std::to_string(count) + "/" + std::to_string(i) + ".jpg"); };
    const auto shotAtTheEnd = [&](const std::string& name) {
        web->layoutIfNeeded();
        const auto scroll = web->scrollView();
        scroll->setContentOffset({0, std::max(0.0, scroll->contentSize().height - scroll->bounds().height())});
        // A shot waits a glance at most for the page's new picture, which a loaded machine may
        // draw later: the first asks for it, the second shows it.
        web->snapshot(2);
        runUntilIdle();
        const gfx::Image shot = web->snapshot(2);
        testing_support::keepPicture(shot, name);
        return shot;
    };

    web->loadHTMLString(article(10), site.url("/"));
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }, 60));
    const auto costs = web->pageCosts();
    EXPECT_EQ(costs.picturesShown, 10u);
    EXPECT_EQ(costs.picturesEmpty, 0u);
    EXPECT_LE(costs.peakPictureBytes, pageBound);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const auto decoded = web->decodedPictureSize(photoURL(10, i));
        ASSERT_TRUE(decoded.has_value());
        // Drawn 304 points wide on a 320-point screen at 2 pixels a point.
        EXPECT_LE(decoded->width, 2 * 304);
        EXPECT_GE(decoded->width, 2 * 304 - 2);
    }
    // Laid out at the size the photo states, shown small.
    const auto box = web->textBox("第10张");
    ASSERT_TRUE(box.has_value());
    EXPECT_GT(web->fittedHeight() - box->maxY(), 304 * 0.75);
    EXPECT_LT(web->fittedHeight() - box->maxY(), 304 * 0.75 + 100);
    const gfx::Image narrow = shotAtTheEnd("photo-article-320.png");
    EXPECT_GT(shows(narrow, colours[9]), 10000u) << "the last photo drawn";
    EXPECT_GT(shows(narrow, colours[8]), 1000u) << "and the one before it";

    // Wider, the photos are decoded again from the bytes kept, at their new size.
    web->setFrame({0, 20, 414, 548});
    ASSERT_TRUE(runUntil([&] {
        const auto decoded = web->decodedPictureSize(photoURL(10, 9));
        return decoded && decoded->width >= 2 * 398 - 2;
    }, 60));
    const gfx::Image wide = shotAtTheEnd("photo-article-414.png");
    EXPECT_EQ(wide.pixelWidth(), 828);
    EXPECT_GT(shows(wide, colours[9]), 10000u);
    EXPECT_LE(web->pictureBytes(), pageBound);

    // A hundred photos fit the same budget.
    web->setFrame({0, 20, 320, 548});
    delegate->events.clear();
    web->loadHTMLString(article(100), site.url("/"));
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty() && delegate->events.back().first == "finish"; }, 120));
    EXPECT_EQ(web->pageCosts().picturesShown, 100u);
    EXPECT_LE(web->pageCosts().peakPictureBytes, pageBound);

    // Drawn larger than the budget allows, those past it are left empty at their size.
    delegate->events.clear();
    web->loadHTMLString("<style>body img{display:block;width:2048px;max-width:none}</style>" + article(10), site.url("/"));
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty() && delegate->events.back().first == "finish"; }, 120));
    EXPECT_EQ(web->pageCosts().picturesShown + web->pageCosts().picturesEmpty, 10u);
    EXPECT_GT(web->pageCosts().picturesEmpty, 0u);
    EXPECT_LE(web->pageCosts().peakPictureBytes, pageBound);
    EXPECT_GT(web->fittedHeight(), 10 * 1536) << "every photo keeps its box";
}

} // namespace
