#include "UiTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/WebView.h"
#include "platform/web/engine/ScriptContext.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace {

// A page whose timer sets itself again at once and then works `milliseconds` of real time,
// counting its rounds in the title. The next round is set before the work: a loaded machine may
// keep the page off the processor until a round outlasts its script's budget, and a round
// stopped there must not end the chain with it.
std::string timerChainPage(int milliseconds)
{
    return "<html><head><title>0</title></head><body><p>忙碌的页面</p><script>var rounds = 0;"
           "function work() { rounds++; document.title = String(rounds); setTimeout(work, 0);"
           " var end = Date.now() + " + std::to_string(milliseconds) + "; while (Date.now() < end) {} }"
           "setTimeout(work, 0);</script></body></html>";
}

// A web view and a button on the window: what the page does must leave the button usable.
class PageTimersTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        web = ui::WebView::create({ 0, 100, 320, 400 });
        window->addSubview(web);
        button = ui::Button::create(ui::ButtonType::Custom, { 20, 20, 100, 40 });
        button->addTarget(tapCounter, [this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        window->addSubview(button);
    }

    int rounds() const { return std::stoi(web->pageTitle().empty() ? "0" : web->pageTitle()); }

    // A person's tap, as input arrives: a task on the main loop.
    void tapLater()
    {
        std::weak_ptr<ui::Button> weak = button;
        fnd::RunLoop::main().post([weak] {
            if (auto shown = weak.lock())
                ui::Driver::tap(*shown);
        });
    }

    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<int> tapCounter = std::make_shared<int>(0);
    int taps = 0;
};

} // namespace

// Nested zero-delay timers are held back after the fifth level, as a browser holds them: with
// the test clock standing still, the chain stops there, and each later round waits 4 ms. A run the
// machine stretches to kLongRun or more rests the page's next timer as long, on the test's clock:
// the counts are exact only where no run can have been that long (the whole step was quicker).
TEST_F(PageTimersTest, NestedZeroDelayTimersWaitPastTheFifthLevel)
{
    using web::ScriptContext;
    const auto quick = [](const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        return std::chrono::steady_clock::now() - start < ScriptContext::kLongRun;
    };
    web->loadHTMLString(timerChainPage(0), "http://m.example.com/chain");
    const bool loadedQuickly = quick([] { testing_support::runUntilIdle(); });
    EXPECT_LE(rounds(), ScriptContext::kUnclampedNesting) << "the clock stood still";
    if (loadedQuickly) {
        EXPECT_EQ(rounds(), ScriptContext::kUnclampedNesting) << "the first five ran at once";
    }

    // The clock goes from timer to timer until the fifth round, and then waits.
    ASSERT_TRUE(testing_support::runUntil([&] { return rounds() >= ScriptContext::kUnclampedNesting; }, 30));
    EXPECT_EQ(rounds(), ScriptContext::kUnclampedNesting);
    const double fifthAt = testing_support::virtualClock()->monotonic();
    testing_support::advance(ScriptContext::kClampedDelayMilliseconds / 1000 * 0.9);
    EXPECT_EQ(rounds(), ScriptContext::kUnclampedNesting) << "the sixth waits";
    ASSERT_TRUE(testing_support::runUntil([&] { return rounds() > ScriptContext::kUnclampedNesting; }, 30));
    EXPECT_EQ(rounds(), ScriptContext::kUnclampedNesting + 1);
    if (loadedQuickly) {
        EXPECT_NEAR(testing_support::virtualClock()->monotonic() - fifthAt, ScriptContext::kClampedDelayMilliseconds / 1000, 1e-6);
    }
}

// A page whose timer works half a second and sets itself again rests as long between rounds,
// is stopped once it has kept the main thread busy too long, and is kept; taps go through.
TEST_F(PageTimersTest, AHalfSecondTimerChainRestsIsStoppedAndLeavesATapAnswered)
{
    web->loadHTMLString(timerChainPage(500), "http://m.example.com/busy");
    // On a loaded machine even the page's first run may count as long, and the first round rest.
    ASSERT_TRUE(testing_support::waitFor([&] { return rounds() >= 1; }, 1));
    EXPECT_EQ(rounds(), 1) << "the next round waits as long as the last one took";

    tapLater();
    testing_support::advance(1);
    EXPECT_EQ(taps, 1);
    EXPECT_LE(rounds(), 3);

    testing_support::advance(30);
    const int stoppedAt = rounds();
    EXPECT_LT(stoppedAt, 20) << "the page was stopped";
    EXPECT_EQ(web->evaluateScript("1 + 1"), std::nullopt) << "nothing runs in a stopped page";
    EXPECT_NE(web->pageText().find("忙碌的页面"), std::string::npos) << "the page is kept";
    EXPECT_EQ(web->pageTitle(), std::to_string(stoppedAt)) << "its title too";

    testing_support::advance(10);
    EXPECT_EQ(rounds(), stoppedAt);
    tapLater();
    testing_support::runUntilIdle();
    EXPECT_EQ(taps, 2);
}

// On the system clock each turn of the loop gives the page one round at most: input posted
// meanwhile is handled before the next round, whatever the page does.
TEST_F(PageTimersTest, OnTheSystemClockInputWaitsForOneRoundAtMost)
{
    testing_support::useSystemClock();
    web->loadHTMLString(timerChainPage(200), "http://m.example.com/busy");
    ASSERT_TRUE(testing_support::runUntil([&] { return rounds() >= 1; }, 60));

    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        const int before = rounds();
        tapLater();
        fnd::RunLoop::main().runUntilIdle();
        EXPECT_EQ(taps, turn + 1);
        EXPECT_LE(rounds() - before, 1);
    }
}

// Delays and ids of any value, as a browser takes them: a delay is a WebIDL long (whole
// milliseconds modulo 2^32, signed; a negative one, NaN and the infinities wait nothing, and so do
// 2^31 and 1e300, which come to a negative number and to 0), and an id that names no timer
// clears nothing.
TEST_F(PageTimersTest, TimersTakeAnyDelayOrIdAsABrowserDoes)
{
    // What the page's timers did at each step. A page rests after a run of kLongRun or more of
    // real time, which a loaded machine can stretch any run to, and its timers then wait on the
    // test's clock: an attempt counts only where no step took that long, which bounds every run
    // of the page's within it.
    struct Seen {
        std::optional<std::string> set;
        std::string atOnce, after10ms, beforeLongest, atLongest;
        std::optional<std::string> setAndCleared;
        std::string afterCleared;
        bool quick = true;
    };
    const auto attempt = [&] {
        Seen seen;
        const auto step = [&](const auto& work) {
            const auto started = std::chrono::steady_clock::now();
            auto result = work();
            if (std::chrono::steady_clock::now() - started >= web::ScriptContext::kLongRun)
                seen.quick = false;
            return result;
        };
        const auto evaluate = [&](const std::string& script) { return step([&] { return web->evaluateScript(script); }); };
        const auto fired = [&] { return evaluate("fired.join(' ')").value_or("(failed)"); };
        const auto advance = [&](double seconds) { step([&] { testing_support::advance(seconds); return 0; }); };

        web->loadHTMLString("<script>var fired = []; function mark(name) { return function () { fired.push(name); }; }"
                            "</script>", "http://m.example.com/timers");
        testing_support::runUntilIdle();
        seen.set = evaluate("setTimeout(mark('NaN'), NaN); setTimeout(mark('negative'), -5);"
                            "setTimeout(mark('-Infinity'), -Infinity); setTimeout(mark('text'), 'soon');"
                            "setTimeout(mark('fraction'), 0.9);"
                            "setTimeout(mark('1e300'), 1e300); setTimeout(mark('Infinity'), Infinity);"
                            "setTimeout(mark('2^31'), 2147483648); setTimeout(mark('2^32+10'), 4294967306);"
                            "setTimeout(mark('longest'), 2147483647); 0");
        step([] { testing_support::runUntilIdle(); return 0; });
        seen.atOnce = fired();
        advance(0.01);
        seen.after10ms = fired();
        advance(2147483.647 - 0.02);
        seen.beforeLongest = fired();
        advance(0.02);
        seen.atLongest = fired();

        seen.setAndCleared = evaluate("fired = []; var kept = setTimeout(mark('kept'), 10);"
                                      "[Infinity, -Infinity, 1e20, -1e20, 2147483648, -1, 0, NaN, 'x', undefined, {}]"
                                      "    .forEach(function (id) { clearTimeout(id); });"
                                      "var cut = setTimeout(mark('cleared'), 10); clearTimeout(cut + 0.5); 0");
        advance(0.02);
        seen.afterCleared = fired();
        return seen;
    };
    Seen seen = attempt();
    for (int again = 0; !seen.quick && again < 20; ++again)
        seen = attempt();
    ASSERT_TRUE(seen.quick) << "no attempt ran each step within " << web::ScriptContext::kLongRun.count() << " ms";

    EXPECT_EQ(seen.set, std::optional<std::string>("0"));
    EXPECT_EQ(seen.atOnce, "NaN negative -Infinity text fraction 1e300 Infinity 2^31");
    EXPECT_EQ(seen.after10ms, "NaN negative -Infinity text fraction 1e300 Infinity 2^31 2^32+10");
    EXPECT_EQ(seen.beforeLongest, "NaN negative -Infinity text fraction 1e300 Infinity 2^31 2^32+10");
    EXPECT_EQ(seen.atLongest, "NaN negative -Infinity text fraction 1e300 Infinity 2^31 2^32+10 longest");
    EXPECT_EQ(seen.setAndCleared, std::optional<std::string>("0"));
    EXPECT_EQ(seen.afterCleared, "kept") << "a fractional id names the timer of its whole part";
}

// A page may keep only so many timers waiting: setting one more fails its script. A cleared
// timer frees its place at once, as in a browser, however far off it was.
TEST_F(PageTimersTest, APageKeepsABoundedNumberOfTimersWaiting)
{
    web::ScriptContext page({}, "http://m.example.com/timers", "", "agent");
    // One more than may wait, each run well within its budget of real time on a loaded machine
    // under a sanitizer too: one function for all, not one made for each.
    const std::string more = std::to_string(web::ScriptContext::kPendingTimerLimit + 1);
    EXPECT_EQ(page.evaluate("var f = function () {}; for (var i = 0; i < " + more + "; i++) clearTimeout(setTimeout(f, 1e9)); 0"),
        std::optional<std::string>("0"));
    EXPECT_EQ(page.pendingTimers(), 0);
    EXPECT_EQ(page.evaluate("var ids = []; for (var i = 0; i < " + more + "; i++) ids.push(setTimeout(f, 1e9)); 0"),
        std::nullopt);
    EXPECT_EQ(page.pendingTimers(), web::ScriptContext::kPendingTimerLimit);
    EXPECT_EQ(page.evaluate("setTimeout(function () {}, 0)"), std::nullopt);
    EXPECT_EQ(page.evaluate("clearTimeout(ids[0]); typeof setTimeout(function () {}, 0)"),
        std::optional<std::string>("number")) << "a cleared timer's place is free";
    EXPECT_EQ(page.pendingTimers(), web::ScriptContext::kPendingTimerLimit);
    EXPECT_EQ(page.evaluate("1 + 1"), std::optional<std::string>("2")) << "the page goes on";
}
