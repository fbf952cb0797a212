/*
 * Checks how remote pictures are fetched, cached and put into image views. Most tests replace the
 * loader's fetcher with a fake network that queues requests until the test answers them, which
 * lets a test look at the view before, between and after answers. Answers come on another thread,
 * so a test runs the main loop with `runUntil` before it checks the result. The last test uses a
 * loopback HTTP service instead.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using testing_support::runUntil;

namespace {

// Pictures here are filled with one colour, so a single pixel tells which of them a view shows.
const gfx::Color red = gfx::Color::fromRgb255(255, 0, 0);
const gfx::Color grey = gfx::Color::fromRgb255(128, 128, 128);

fnd::Bytes pngOf(gfx::Color color)
{
    return *gfx::Image::filled(color, {4, 4}).pngData();
}

// Answers from a thread of its own, as the network does, when the test lets it.
class FakeNetwork {
public:
    void fetch(const std::string& url, std::function<void(std::optional<fnd::Bytes>)> done)
    {
        // `asked` keeps the full history for counting fetches, while `waiting` loses an entry with
        // each answer.
        asked.push_back(url);
        waiting.emplace_back(url, std::move(done));
    }
    void answer(std::optional<fnd::Bytes> bytes)
    {
        // The oldest request is answered first. One must be waiting, since `front` on an empty
        // vector is undefined.
        auto [url, done] = std::move(waiting.front());
        waiting.erase(waiting.begin());
        // The thread owns both the callback and the bytes, as it may outlive this call; `mutable`
        // lets it move the bytes out of the capture.
        fnd::detachThread([done = std::move(done), bytes = std::move(bytes)]() mutable { done(std::move(bytes)); });
    }
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::function<void(std::optional<fnd::Bytes>)>>> waiting;
};

class RemoteImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loader is shared by the whole process, so it is reset before and after each test.
        // The fetcher set next captures this fixture and must not be used once the fixture is
        // gone.
        ui::ImageLoader::shared().reset();
        ui::ImageLoader::shared().setFetcher([this](const std::string& url, auto done) { network.fetch(url, std::move(done)); });
        view = ui::ImageView::create(gfx::Rect{0, 0, 100, 100});
    }
    void TearDown() override { ui::ImageLoader::shared().reset(); }

    static std::optional<gfx::Color> colorOf(const ui::ImageView& imageView)
    {
        if (!imageView.image())
            return std::nullopt;
        return imageView.image()->colorAt(0, 0);
    }

    FakeNetwork network;
    std::shared_ptr<ui::ImageView> view;
    const std::string url = "http://img.example.com/banner/1.png";
};

TEST_F(RemoteImageTest, ShowsThePlaceholderThenThePictureOnTheMainThread)
{
    bool onMain = false;
    std::optional<gfx::Image> delivered;
    ui::ImageLoader::setImageWithURL(view, url, gfx::Image::filled(grey), [&](const std::optional<gfx::Image>& image) {
        onMain = fnd::isMainThread();
        delivered = image;
    });
    // Nothing has been answered yet, so the placeholder has to be there as soon as the call
    // returns.
    EXPECT_EQ(colorOf(*view), grey);
    EXPECT_EQ(network.asked, (std::vector<std::string>{url}));

    network.answer(pngOf(red));
    ASSERT_TRUE(runUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(colorOf(*view), red);
}

TEST_F(RemoteImageTest, KeepsPicturesInMemoryAndInTheCachesFolder)
{
    std::optional<gfx::Image> first;
    ui::ImageLoader::shared().loadImage(url, [&](const std::optional<gfx::Image>& image) { first = image; });
    network.answer(pngOf(red));
    ASSERT_TRUE(runUntil([&] { return first.has_value(); }));

    // From memory: no second fetch, and the picture comes before the call returns.
    ui::ImageLoader::setImageWithURL(view, url);
    EXPECT_EQ(colorOf(*view), red);
    EXPECT_EQ(network.asked.size(), 1u);

    // From the caches folder, under a name that owes nothing to the address.
    const auto folder = fnd::Sandbox::caches() / "ImageCache";
    const auto files = fnd::FileManager::defaultManager().contentsOfDirectory(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front().find("example"), std::string::npos);
    // With memory emptied, only the file can supply the picture; the fetch count staying at 1
    // shows that the network did not.
    ui::ImageLoader::shared().clearMemory();
    auto other = ui::ImageView::create(gfx::Rect{0, 0, 10, 10});
    ui::ImageLoader::setImageWithURL(other, url);
    EXPECT_EQ(colorOf(*other), red);
    EXPECT_EQ(network.asked.size(), 1u);

    ui::ImageLoader::shared().clearMemory();
    ui::ImageLoader::shared().clearDiskCache();
    EXPECT_FALSE(ui::ImageLoader::shared().cachedImage(url));
}

TEST_F(RemoteImageTest, AFailedLoadLeavesThePlaceholderOrNothing)
{
    int calls = 0;
    ui::ImageLoader::setImageWithURL(view, url, gfx::Image::filled(grey), [&](const std::optional<gfx::Image>& image) {
        ++calls;
        EXPECT_FALSE(image);
    });
    // Two kinds of failure follow: an answer without bytes, then one whose bytes are no picture.
    // The first view keeps its placeholder; the second had none and stays empty.
    network.answer(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    EXPECT_EQ(colorOf(*view), grey);

    auto bare = ui::ImageView::create(gfx::Rect{0, 0, 10, 10});
    bool brokenDone = false;
    ui::ImageLoader::setImageWithURL(bare, "http://img.example.com/broken.png", std::nullopt,
        [&](const std::optional<gfx::Image>&) { brokenDone = true; });
    network.answer(fnd::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    ASSERT_TRUE(runUntil([&] { return brokenDone; }));
    EXPECT_FALSE(bare->image());

    // Addresses that are not web addresses fail at once, without a fetch.
    ui::ImageLoader::setImageWithURL(bare, "file:///etc/passwd", gfx::Image::filled(grey));
    // The two fetches are those answered above; the file address adds none, yet its placeholder is
    // shown.
    EXPECT_EQ(network.asked.size(), 2u);
    EXPECT_EQ(colorOf(*bare), grey);
}

TEST_F(RemoteImageTest, AViewGivenANewAddressIgnoresTheEarlierPicture)
{
    ui::ImageLoader::setImageWithURL(view, url);
    const std::string second = "http://img.example.com/banner/2.png";
    ui::ImageLoader::setImageWithURL(view, second, gfx::Image::filled(grey));

    // Answers the first address, which the view no longer wants.
    network.answer(pngOf(red));
    // Waiting for the cache proves that the late picture has arrived; without this the grey check
    // would pass merely because nothing had come yet. The picture is kept for its address though
    // no view shows it.
    ASSERT_TRUE(runUntil([&] { return ui::ImageLoader::shared().cachedImage(url).has_value(); }));
    EXPECT_EQ(colorOf(*view), grey);

    network.answer(pngOf(gfx::Color::fromRgb255(0, 0, 255)));
    // The grey placeholder has a blue of 128 / 255, about 0.5, so only the second picture passes
    // 0.9.
    ASSERT_TRUE(runUntil([&] { return view->image() && view->image()->colorAt(0, 0).blue > 0.9; }));
}

TEST_F(RemoteImageTest, RequestsForOneAddressShareOneFetch)
{
    auto other = ui::ImageView::create(gfx::Rect{0, 0, 10, 10});
    ui::ImageLoader::setImageWithURL(view, url);
    // The first request is still waiting, so this one joins it, and the single answer below must
    // fill both views.
    ui::ImageLoader::setImageWithURL(other, url);
    EXPECT_EQ(network.asked.size(), 1u);
    network.answer(pngOf(red));
    ASSERT_TRUE(runUntil([&] { return view->image() && other->image(); }));
}

TEST_F(RemoteImageTest, FetchesThroughTheHttpClientByDefault)
{
    // With no fetcher set, the loader goes back to its own HTTP client.
    ui::ImageLoader::shared().setFetcher(nullptr);
    loopback::LoopbackService service{"ui-test-key"};
    ASSERT_TRUE(service.start());
    const auto bytes = pngOf(red);
    service.onPath("/logo.png", loopback::Reply::raw(std::string(bytes.begin(), bytes.end()), "image/png"));
    service.onPath("/missing.png", loopback::Reply::raw("no", "text/plain", 404));

    ui::ImageLoader::setImageWithURL(view, service.url("/logo.png"), gfx::Image::filled(grey));
    ASSERT_TRUE(runUntil([&] { return colorOf(*view) == red; }, 10));

    bool failed = false;
    auto other = ui::ImageView::create(gfx::Rect{0, 0, 10, 10});
    // A 404 counts as a failed load although it has a body: the completion gets no image and the
    // placeholder stays.
    ui::ImageLoader::setImageWithURL(other, service.url("/missing.png"), gfx::Image::filled(grey),
        [&](const std::optional<gfx::Image>& image) { failed = !image; });
    ASSERT_TRUE(runUntil([&] { return failed; }, 10));
    EXPECT_EQ(colorOf(*other), grey);
}

} // namespace

