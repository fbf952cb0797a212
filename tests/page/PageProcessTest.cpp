#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/PageProcess.h"
#include "platform/web/WebViewPage.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using testing_support::runUntil;

namespace {

using LoadDelegate = page_test::PageLoads;

bool gone(int pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A kill from outside lands in the kernel's time: once the process has exited (its channel then
// closed), the client sees it as it sees a crash.
bool exited(int pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const auto state = line.rfind(") ");
        if (state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z')
            return true;
        std::this_thread::yield();
    }
    return false;
}

// How many of the shot's pixels show the page's green.
std::size_t greenIn(const gfx::Image& shot)
{
    std::size_t count = 0;
    for (int y = 0; y < shot.pixelHeight(); y += 4) {
        for (int x = 0; x < shot.pixelWidth(); x += 4) {
            const gfx::Color seen = shot.colorAt(x, y);
            count += seen.green > 0.5 && seen.red < 0.3 && seen.blue < 0.5;
        }
    }
    return count;
}

class PageProcessTest : public UiTest {
public:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
        site.onPath("/page.html", loopback::Reply::raw("<html><head><title>页</title></head><body style=\"margin:0;"
                                                       "background:#1c3\"><p>一页</p><img src=\"/slow.png\"></body></html>",
                                      "text/html"));
        site.onAnyOther([this](const loopback::ReceivedRequest&) {
            slowAsked = true;
            release.wait(false);
            return loopback::Reply::raw(std::string(), "image/png", 404);
        });
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);
    }

    void TearDown() override
    {
        release = true;
        release.notify_all();
        web.reset();
        UiTest::TearDown();
    }

    // The page loaded and finished, its slow picture let through.
    void loadWhole()
    {
        release = true;
        release.notify_all();
        const int before = delegate->finishes;
        web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
        ASSERT_TRUE(runUntil([&] { return delegate->finishes > before; }, 60));
    }

    loopback::LoopbackService site{"page-test-key"};
    std::shared_ptr<LoadDelegate> delegate = std::make_shared<LoadDelegate>();
    std::shared_ptr<ui::WebView> web;
    std::atomic<bool> release{false};
    std::atomic<bool> slowAsked{false};
};

} // namespace

// Killed while it loads, while a script runs or while it draws, the page's process takes only the
// page with it: the delegate hears a failed load of its own kind, the client goes on, and a
// reload draws the page in a fresh process.
TEST_F(PageProcessTest, APageWhoseProcessIsKilledFailsAsALoadFailsAndAReloadDrawsIt)
{
    struct Phase {
        const char* name;
        // Kills the page's process at that moment of the page's life.
        std::function<void(PageProcessTest&, int pid)> kill;
    };
    const Phase phases[] = {
        {"while its picture is on its way",
            [](PageProcessTest& test, int pid) {
                test.release = false;
                test.slowAsked = false;
                test.web->reload();
                ASSERT_TRUE(runUntil([&] { return test.slowAsked.load() && test.web->pageProcessId() != pid; }, 30));
                const int loading = *test.web->pageProcessId();
                ::kill(loading, SIGKILL);
                ASSERT_TRUE(exited(loading));
            }},
        {"while a script runs",
            [](PageProcessTest& test, int pid) {
                std::thread killer([pid] { ::kill(pid, SIGKILL); });
                // Killed before or during the script, it answers nothing.
                EXPECT_FALSE(test.web->evaluateScript("for (;;) {}").has_value());
                killer.join();
                ASSERT_TRUE(exited(pid));
            }},
        {"while it draws",
            [](PageProcessTest& test, int pid) {
                std::thread killer([pid] { ::kill(pid, SIGKILL); });
                test.web->snapshot(2);
                killer.join();
                ASSERT_TRUE(exited(pid));
            }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        loadWhole();
        const auto pid = web->pageProcessId();
        ASSERT_TRUE(pid.has_value());
        delegate->failures.clear();
        phase.kill(*this, *pid);
        ASSERT_TRUE(runUntil([&] { return !delegate->failures.empty(); }, 30));
        EXPECT_EQ(delegate->failures.back().code, ui::WebViewErrorCode::PageProcessGone);
        EXPECT_EQ(delegate->failures.back().url, site.url("/page.html"));
        EXPECT_FALSE(web->pageProcessId().has_value());
        EXPECT_TRUE(web->pageText().empty()) << "the page went with its process";
        EXPECT_EQ(greenIn(web->snapshot(1)), 0u);

        // The client goes on; a reload draws the page again.
        release = true;
        release.notify_all();
        const int before = delegate->finishes;
        web->reload();
        ASSERT_TRUE(runUntil([&] { return delegate->finishes > before; }, 60));
        EXPECT_EQ(web->pageText(), "一页");
        EXPECT_GT(greenIn(web->snapshot(2)), 100u);
        EXPECT_NE(web->pageProcessId(), pid);
        EXPECT_TRUE(runUntil([&] { return gone(*pid); }, 30));
    }
}

// A process that stops answering is killed once a request passes its guard, and the page fails.
TEST_F(PageProcessTest, AProcessThatStopsAnsweringIsKilledAtTheDeadline)
{
    loadWhole();
    const auto pid = web->pageProcessId();
    ASSERT_TRUE(pid.has_value());
    ::kill(*pid, SIGSTOP);
    EXPECT_FALSE(web->evaluateScript("1 + 1").has_value());
    ASSERT_TRUE(runUntil([&] { return !delegate->failures.empty(); }, 30));
    EXPECT_EQ(delegate->failures.back().code, ui::WebViewErrorCode::PageProcessGone);
    EXPECT_NE(delegate->failures.back().message.find("did not answer"), std::string::npos) << delegate->failures.back().message;
    EXPECT_TRUE(runUntil([&] { return gone(*pid); }, 30));
}

// Each page loaded runs in a fresh process, taken from a spare kept started; none outlives its
// web view.
TEST_F(PageProcessTest, EachPageHasAFreshProcessAndNoneOutlivesItsView)
{
    loadWhole();
    const auto first = web->pageProcessId();
    loadWhole();
    const auto second = web->pageProcessId();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Killed as its page went, and waited for apart from the client's main thread.
    EXPECT_TRUE(runUntil([&] { return gone(*first); }, 30));

    std::vector<std::shared_ptr<ui::WebView>> stacked;
    std::vector<int> pids;
    for (int i = 0; i < 3; ++i) {
        auto view = ui::WebView::create({0, 20, 320, 548});
        view->loadHTMLString("<p>第" + std::to_string(i) + "页</p>");
        ASSERT_TRUE(runUntil([&] { return view->pageProcessId().has_value(); }, 30));
        pids.push_back(*view->pageProcessId());
        stacked.push_back(view);
    }
    EXPECT_GE(web::PageProcess::liveCount(), 4u) << "four pages";
    EXPECT_LE(web::PageProcess::liveCount(), 5u) << "four pages and, once started, the spare";
    stacked.clear();
    for (const int pid : pids)
        EXPECT_TRUE(runUntil([&] { return gone(pid); }, 30));
    web->removeFromSuperview();
    web.reset();
    EXPECT_TRUE(runUntil([] { return web::PageProcess::liveCount() <= 1; }, 30)) << "at most the spare";
}

// The frame a page drew into is kept for another process once its own has ended, and comes to
// that one blank: no page's pictures are handed to another page.
TEST_F(PageProcessTest, AFrameKeptFromAnEndedPageComesToTheNextBlank)
{
    loadWhole();
    ASSERT_GT(greenIn(web->snapshot(2)), 100u);
    const auto pid = web->pageProcessId();
    ASSERT_TRUE(pid.has_value());
    web->removeFromSuperview();
    web.reset();
    ASSERT_TRUE(runUntil([&] { return gone(*pid); }, 30));

    // The spare started before the page ended, then one started after it, with the kept frame.
    std::vector<std::shared_ptr<web::PageProcess>> taken;
    std::size_t framed = 0;
    for (int i = 0; i < 2; ++i) {
        taken.push_back(web::PageProcess::take());
        ASSERT_TRUE(taken.back());
        const auto frame = taken.back()->takeFrame();
        if (!frame)
            continue;
        ++framed;
        const auto* pixels = static_cast<const std::uint32_t*>(frame->memory);
        EXPECT_TRUE(std::all_of(pixels, pixels + frame->bytes / 4, [](std::uint32_t p) { return p == 0; }));
        taken.back()->giveBackFrame(*frame);
    }
    EXPECT_GE(framed, 1u) << "each process comes with a frame of the size the page drew";
}

// What a page drew, each character once in each font, is drawn ahead by the processes started
// after it; only the latest site's is kept, and of what a process tells only what fits the
// bounds, for the last fonts told.
TEST_F(PageProcessTest, WhatAPageDrewIsMadeReadyByTheNextProcessesWithinBounds)
{
    loadWhole();
    ASSERT_GT(greenIn(web->snapshot(2)), 100u);
    auto warm = web::PageProcess::warmRequest();
    ASSERT_TRUE(warm.has_value());
    EXPECT_EQ((*warm)["scale"], 2);
    const auto fonts = (*warm)["fonts"];
    ASSERT_EQ(fonts.size(), 1u) << "of this site only: " << fonts.dump();
    EXPECT_EQ(fonts[0], (fnd::Value{{"font", "Helvetica"}, {"size", 16}, {"characters", "一页"}}));
    // A page drawn by a process that drew them first draws as it did.
    loadWhole();
    EXPECT_GT(greenIn(web->snapshot(2)), 100u);
    EXPECT_EQ(web->pageText(), "一页");

    web::PageProcess::noteDrawn(web::originOf(site.url("/")),
        fnd::Value::array({fnd::Value{{"font", std::string(65, 'F')}, {"size", 16}, {"characters", "a"}},
            fnd::Value{{"font", "Helvetica"}, {"size", 100}, {"characters", "a"}},
            fnd::Value{{"font", "Helvetica"}, {"size", 16}, {"characters", std::string(4 * web::PageProcess::kWarmCharacters + 1, 'a')}},
            fnd::Value{{"font", 7}, {"size", 16}, {"characters", "a"}}, fnd::Value("Helvetica")}),
        2);
    EXPECT_EQ((*web::PageProcess::warmRequest())["fonts"], fonts) << "none of those kept";
    fnd::Value many = fnd::Value::array();
    for (int size = 10; size < 10 + static_cast<int>(web::PageProcess::kWarmFonts) + 2; ++size)
        many.push_back({{"font", "Helvetica-Bold"}, {"size", size}, {"characters", "字"}});
    web::PageProcess::noteDrawn("http://other.example.com", many, 1e9);
    warm = web::PageProcess::warmRequest();
    EXPECT_EQ((*warm)["scale"], 4) << "at most four pixels a point";
    ASSERT_EQ((*warm)["fonts"].size(), web::PageProcess::kWarmFonts) << "the other site's only";
    EXPECT_EQ((*warm)["fonts"][0]["size"], 12) << "the oldest go first";
    EXPECT_EQ((*warm)["fonts"].back()["size"], 10 + static_cast<int>(web::PageProcess::kWarmFonts) + 1);
}
