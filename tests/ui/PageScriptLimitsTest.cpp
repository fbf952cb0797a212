#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/engine/ScriptContext.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using web::ScriptContext;

namespace {

// A heap smaller than a page's, so that filling it costs little on a loaded machine or under
// a sanitizer, where copying tens of megabytes would take the script's whole budget.
constexpr std::size_t kTestHeapLimit = 16 * 1024 * 1024;

struct HostileScript {
    const char* what;
    const char* source;
};

// Work that runs little or no bytecode of the page's, or that would take more memory than a
// page may hold.
const HostileScript hostileScripts[] = {
    {"a regular expression that backtracks exponentially", "/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')"},
    {"strings of megabytes built without end", "while (true) 'x'.repeat(2e6)"},
    {"forty strings of 50 MB kept",
     "var keep = []; for (var i = 0; i < 40; i++) keep.push(('x' + Math.random()).repeat(2500000)); keep.length"},
    {"strings kept until the heap is full", "var kept = []; for (;;) kept.push('y'.repeat(1e6) + kept.length)"},
    {"ten million holes joined", "Array(1e7).join('x').length"},
    {"a join over a length of four billion", "var a = []; a.length = 4294967295; a.join('').length"},
    {"300,000 numbers sorted as text", "var a = []; for (var i = 0; i < 3e5; i++) a.push(Math.random()); a.sort(); 1"},
    {"a 60 MB text of JSON", "var s = 'x'.repeat(1e6), a = []; for (var i = 0; i < 60; i++) a.push(s); JSON.stringify(a).length"},
    {"a replacement of ten million characters", "'x'.repeat(1e7).replace(/x/g, 'yy').length"},
};

class PageScriptLimitsTest : public UiTest {};

} // namespace

// Each fails as the script budget or the heap's limit ends it, and the page goes on: its heap
// back under the limit, its next script run, the page not taken for unresponsive (a run that
// escaped the budget would run for tens of seconds, or minutes, and stop the page). A busy
// machine may stretch one run that its budget ended to a few seconds of real time, past a
// page's busy budget, so the pages here have a budget of 30 s.
TEST_F(PageScriptLimitsTest, WorkOutsideTheBytecodeAndPastTheHeapFailsTheScriptAndThePageGoesOn)
{
    for (const auto& script : hostileScripts) {
        SCOPED_TRACE(script.what);
        ScriptContext page({}, "http://m.example.com/", "页", "agent",
                           std::make_shared<web::ScriptBusyWindow>(std::chrono::seconds(30)), kTestHeapLimit);
        EXPECT_EQ(page.evaluate(script.source), std::nullopt);
        EXPECT_LE(page.heapPeak(), kTestHeapLimit);
        EXPECT_EQ(page.evaluate("keep = kept = a = null; 1 + 1"), std::optional<std::string>("2"));
        EXPECT_LT(page.heapBytes(), kTestHeapLimit / 4) << "what the page let go was freed";
        EXPECT_FALSE(page.stopped());
    }
}

// The heap's limit holds for the page's whole life, not one run: what a page keeps counts
// against what it may take later, until it lets it go.
TEST_F(PageScriptLimitsTest, WhatAPageKeepsCountsAgainstItsLaterRuns)
{
    // A small heap, so that the strings are built well within the budget on a loaded machine.
    constexpr std::size_t limit = 4 * 1024 * 1024;
    ScriptContext page({}, "http://m.example.com/", "页", "agent", std::make_shared<web::ScriptBusyWindow>(), limit);
    ASSERT_EQ(page.evaluate("var big = 'z'.repeat(15e5); big.length"), std::optional<std::string>("1500000"));
    EXPECT_EQ(page.evaluate("var other = 'w'.repeat(15e5); other.length"), std::nullopt);
    EXPECT_EQ(page.evaluate("big.length"), std::optional<std::string>("1500000"));
    EXPECT_EQ(page.evaluate("big = null; other = 'w'.repeat(15e5); other.length"), std::optional<std::string>("1500000"));
    EXPECT_LE(page.heapPeak(), limit);
}

namespace {

class CountingDelegate : public ui::WebViewDelegate {
public:
    void webViewDidStartLoad(ui::WebView&) override { ++starts; }
    void webViewDidFinishLoad(ui::WebView& web) override
    {
        ++finishes;
        // Asked at the finish itself, before anything later the page asks for may stop it.
        titleAtFinish = web.evaluateScript("document.title");
    }
    int starts = 0;
    int finishes = 0;
    std::optional<std::string> titleAtFinish;
};

} // namespace

// A page that loads itself again and holds the main thread just under the budget each time is
// stopped as one page would be: the busy window is the web view's, across its loads. It stays
// as drawn, asks for no further load, and runs nothing; a person's reload loads it again.
TEST_F(PageScriptLimitsTest, APageThatReloadsItselfIsStoppedAcrossItsLoads)
{
    loopback::LoopbackService site{"ui-test-key"};
    ASSERT_TRUE(site.start());
    site.onPath("/again", loopback::Reply::raw(
        "<html><head><title>重载</title></head><body><p>自己重载的页面</p>"
        "<script>location.reload(); var e = Date.now() + 990; while (Date.now() < e) {}</script></body></html>"));
    auto delegate = std::make_shared<CountingDelegate>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(delegate);
    window->addSubview(web);

    web->loadRequest(ui::URLRequest::withURL(site.url("/again")));
    // Past 4 s of its scripts within 10 s the rule stops it: after five loads, or six.
    const int giveUpAfter = 12;
    ASSERT_TRUE(testing_support::runUntil([&] {
        return delegate->finishes >= giveUpAfter
            || (delegate->finishes > 0 && !web->isLoading() && web->evaluateScript("1") == std::nullopt);
    }, 60));
    EXPECT_LT(delegate->finishes, giveUpAfter) << "the page was stopped";
    const int loads = delegate->starts;
    testing_support::runUntilQuiet();
    EXPECT_EQ(delegate->starts, loads) << "its last reload was dropped";
    EXPECT_NE(web->pageText().find("自己重载的页面"), std::string::npos) << "the page is kept as drawn";
    EXPECT_EQ(web->pageTitle(), "重载");

    const int finished = delegate->finishes;
    web->reload();
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate->finishes > finished; }, 30));
    EXPECT_EQ(delegate->titleAtFinish, std::optional<std::string>("重载")) << "it runs again";
}

namespace {

struct LoopingPages {
    const char* what;
    // Paths and their pages; the first is loaded.
    std::vector<std::pair<std::string, std::string>> pages;
};

std::string loopingPage(const std::string& script)
{
    return "<html><head><title>循环</title></head><body><p>自己跳转的页面</p><script>" + script + "</script></body></html>";
}

} // namespace

// Pages that load themselves, or each other, without end and without busy work are stopped as
// a busy page is: past so many loads of their own within the window, the last page is kept as
// drawn and asks for nothing more, until a person's navigation loads it again (and the count
// starts afresh).
TEST_F(PageScriptLimitsTest, PagesThatNavigateWithoutEndAreStoppedAcrossTheirLoads)
{
    const LoopingPages cases[] = {
        {"a reload", {{"/reload", loopingPage("location.reload()")}}},
        {"its own address assigned", {{"/href", loopingPage("location.href = location.href")}}},
        {"another address from a timer",
         {{"/timer", loopingPage("setTimeout(function () { location.href = '/timer?' + Math.random(); }, 0)")}}},
        {"two pages sending each other back and forth",
         {{"/a", loopingPage("location.assign('/b')")}, {"/b", loopingPage("document.location.replace('/a')")}}},
    };
    constexpr int kNavigations = web::ScriptBusyWindow::kNavigations;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        loopback::LoopbackService site{"ui-test-key"};
        ASSERT_TRUE(site.start());
        for (const auto& [path, page] : row.pages)
            site.onPath(path, loopback::Reply::raw(page));
        auto delegate = std::make_shared<CountingDelegate>();
        auto web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);

        web->loadRequest(ui::URLRequest::withURL(site.url(row.pages.front().first)));
        const auto stopped = [&] { return delegate->finishes > 0 && !web->isLoading() && web->evaluateScript("1") == std::nullopt; };
        ASSERT_TRUE(testing_support::runUntil([&] { return delegate->starts > 3 * kNavigations || stopped(); }, 60));
        testing_support::runUntilQuiet();
        EXPECT_LE(delegate->starts, kNavigations + 1) << "the first load and the page's own";
        EXPECT_TRUE(stopped());
        EXPECT_NE(web->pageText().find("自己跳转的页面"), std::string::npos) << "the page is kept as drawn";

        const int loads = delegate->starts;
        web->reload();
        ASSERT_TRUE(testing_support::runUntil([&] { return delegate->starts > 3 * kNavigations + loads || (delegate->starts > loads && stopped()); }, 60));
        testing_support::runUntilQuiet();
        EXPECT_GT(delegate->starts, loads + 1) << "a person's reload loads it, and the page goes on from there";
        EXPECT_LE(delegate->starts, loads + kNavigations + 1);
        EXPECT_TRUE(stopped());
        web->removeFromSuperview();
    }
}

// A chain of objects far deeper than the engine's collector walks at once, beside many other
// objects: the heap's bound of blocks ends the script (its heap far from its bytes' limit), and
// so bounds what collecting it costs; the heap is freed with the page.
TEST_F(PageScriptLimitsTest, ADeepChainOfObjectsMeetsTheHeapsBoundOfBlocks)
{
    const char* const cases[] = {
        "var o = {}, c = o; for (var i = 0; i < 100000; i++) { c.x = {}; c = c.x }"
        "var a = []; try { for (var j = 0; j < 1e6; j++) a.push({a: j, b: 's' + j}) } catch (e) {} a.length",
        "var o = {}, c = o; for (var i = 0; i < 10000; i++) { c.x = {}; c = c.x }"
        "var a = []; try { for (var j = 0; j < 1e6; j++) a.push({a: j, b: 's' + j}) } catch (e) {} a.length",
        "var c = {}; for (;;) c = Object.create(c)",
    };
    for (const char* source : cases) {
        SCOPED_TRACE(source);
        const std::size_t before = ScriptContext::allHeapsAllocations();
        {
            ScriptContext page({}, "http://m.example.com/", "页", "agent");
            const auto result = page.evaluate(source);
            EXPECT_TRUE(page.allocationLimitMet());
            EXPECT_NE(result, std::optional<std::string>("1000000"));
            EXPECT_LT(page.heapPeak(), ScriptContext::kHeapLimit / 4) << "the bytes' limit was not what ended it";
        }
        EXPECT_EQ(ScriptContext::allHeapsAllocations(), before) << "the page's heap went with it";
    }

    // A page that lets its chain go goes on.
    ScriptContext page({}, "http://m.example.com/", "页", "agent");
    ASSERT_EQ(page.evaluate("1"), std::optional<std::string>("1"));
    const std::size_t fresh = page.heapAllocations();
    EXPECT_EQ(page.evaluate("var o = {}, c = o; try { for (;;) { c.x = {}; c = c.x } } finally { o = c = null }"),
              std::nullopt);
    EXPECT_TRUE(page.allocationLimitMet());
    EXPECT_EQ(page.evaluate("1 + 1"), std::optional<std::string>("2"));
    EXPECT_LT(page.heapAllocations(), 2 * fresh) << "what the page let go was freed";
}

namespace {

// What crosses between the client and a page process of the page's busy window stays small
// however many timers run, and the loads a page asked for are the client's count alone.
TEST(ScriptBusyWindowTest, AThousandRunsKeepAHundredAndAPageCannotTakeBackItsLoads)
{
    using Clock = web::ScriptBusyWindow::Clock;
    web::ScriptBusyWindow page;
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i)
        page.ran(start + std::chrono::milliseconds(i * 9), start + std::chrono::milliseconds(i * 9 + 1));
    EXPECT_LE(page.state()["runs"].size(), web::ScriptBusyWindow::kMaxRuns);
    EXPECT_FALSE(page.unresponsive()) << "one second of work in nine";

    web::ScriptBusyWindow client;
    for (int i = 0; i < web::ScriptBusyWindow::kNavigations; ++i)
        client.navigated(i * 0.1);
    // The page says it asked for nothing and never was unresponsive.
    client.restoreRuns({{"runs", fnd::Value::array()}, {"navigations", fnd::Value::array()}, {"unresponsive", false}});
    client.navigated(1.5);
    EXPECT_TRUE(client.unresponsive());
    client.restoreRuns({{"unresponsive", false}});
    EXPECT_TRUE(client.unresponsive()) << "stays so";
}

} // namespace
