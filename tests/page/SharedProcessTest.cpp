#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "platform/web/engine/PageHost.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using testing_support::runUntil;

namespace {

class SharedProcessTest : public UiTest {
protected:
    struct Shown {
        std::shared_ptr<ui::WebView> web;
        std::shared_ptr<page_test::PageLoads> loads = std::make_shared<page_test::PageLoads>();
    };

    Shown show()
    {
        Shown shown;
        shown.web = ui::WebView::create({0, 20, 320, 548});
        shown.web->setDelegate(shown.loads);
        window->addSubview(shown.web);
        return shown;
    }

    // Loads `html` as the page at `url`, and waits for its end: the process it was built in, or
    // nothing when it failed.
    static std::optional<int> load(Shown& shown, const std::string& html, const std::string& url)
    {
        const int finishes = shown.loads->finishes;
        const std::size_t failures = shown.loads->failures.size();
        shown.web->loadHTMLString(html, url);
        const bool ended = runUntil(
            [&] { return shown.loads->finishes > finishes || shown.loads->failures.size() > failures; }, 60);
        if (!ended || shown.loads->failures.size() > failures)
            return std::nullopt;
        return shown.web->pageProcessId();
    }
};

// A request to the page host for page `page`.
fnd::Value pageRequest(std::uint64_t page, const std::string& op)
{
    return {{"op", op}, {"page", page}};
}

} // namespace

// A site's pages, in one web view or several, are built in one process; another site's page in a
// process of its own. The process of a site whose last page went is kept for the site's next
// page, in whichever web view, until a page of another site opens or memory is short.
TEST_F(SharedProcessTest, PagesOfASiteShareTheirProcessAndOtherSitesGetTheirOwn)
{
    Shown first = show();
    const auto site = load(first, "<p>one</p>", "http://127.0.0.1:8001/one.html");
    ASSERT_TRUE(site);
    EXPECT_EQ(load(first, "<p>two</p>", "http://127.0.0.1:8002/two.html"), site) << "the next page of the site, another port";
    EXPECT_EQ(first.web->pageText(), "two");

    Shown second = show();
    EXPECT_EQ(load(second, "<p>three</p>", "https://127.0.0.1/three.html").has_value(), true);
    EXPECT_NE(second.web->pageProcessId(), site) << "https is another site";
    EXPECT_EQ(load(second, "<p>four</p>", "http://127.0.0.1/four.html"), site) << "another web view's page of the site";

    const auto other = load(first, "<p>five</p>", "http://localhost/five.html");
    ASSERT_TRUE(other);
    EXPECT_NE(other, site);
    EXPECT_FALSE(page_test::gone(*site)) << "the site's process went while a page of it was shown";
    EXPECT_EQ(second.web->pageText(), "four");

    second.web->removeFromSuperview();
    second.web.reset();
    EXPECT_EQ(web::RemotePage::keptProcessId(), site);
    Shown third = show();
    EXPECT_EQ(load(third, "<p>six</p>", "http://127.0.0.1/six.html"), site) << "a new web view's page of the site";
    third.web->removeFromSuperview();
    third.web.reset();
    EXPECT_EQ(web::RemotePage::keptProcessId(), site);
    const auto next = load(first, "<p>seven</p>", "http://pages.test/seven.html");
    ASSERT_TRUE(next);
    EXPECT_NE(next, site);
    EXPECT_NE(next, other);
    EXPECT_TRUE(runUntil([&] { return page_test::gone(*site) && page_test::gone(*other); }, 30))
        << "a site's process kept past a page of another site";
    EXPECT_FALSE(web::RemotePage::keptProcessId().has_value());
    EXPECT_EQ(first.web->pageText(), "seven");

    // Memory short: the kept process goes.
    Shown fourth = show();
    const auto last = load(fourth, "<p>nine</p>", "http://127.0.0.1/nine.html");
    ASSERT_TRUE(last);
    fourth.web->removeFromSuperview();
    fourth.web.reset();
    ASSERT_EQ(web::RemotePage::keptProcessId(), last);
    ui::ViewController::sendMemoryWarning();
    EXPECT_TRUE(runUntil([&] { return page_test::gone(*last); }, 30));
}

// Pages of a site go down with their process, whichever of them it was for; the site's next page
// is built in a fresh one.
TEST_F(SharedProcessTest, AProcessThatEndedTakesItsPagesAndTheNextGetsAFreshOne)
{
    Shown first = show();
    Shown second = show();
    const auto site = load(first, "<p>one</p>", "http://127.0.0.1/one.html");
    ASSERT_TRUE(site);
    ASSERT_EQ(load(second, "<p>two</p>", "http://127.0.0.1/two.html"), site);

    ::kill(*site, SIGKILL);
    ASSERT_TRUE(page_test::exited(*site));
    ASSERT_TRUE(runUntil([&] { return !first.loads->failures.empty() && !second.loads->failures.empty(); }, 30))
        << first.loads->failures.size() << " and " << second.loads->failures.size() << " failures";
    EXPECT_EQ(first.loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone);
    EXPECT_EQ(second.loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone);

    const auto fresh = load(first, "<p>again</p>", "http://127.0.0.1/again.html");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, site);
    EXPECT_EQ(first.web->pageText(), "again");
}

// A process that stays large after its page is not the site's next page's: the page takes a fresh
// one, and the large one goes once no page holds it.
TEST_F(SharedProcessTest, AProcessPastItsShareOfMemoryIsNotReused)
{
    const page_test::PageSettingsKept kept;
    ::setenv("JOBCLIENT_PAGE_PROGRAM", JOBCLIENT_PAGE_STAND_IN, 1);
    web::PageProcess::take().reset();
    // Past the share and well within the limit on what a process holds, in every build.
    constexpr std::size_t kPast = web::RemotePage::kShareResidentLimit
        + (web::PageProcess::kResidentLimit - web::RemotePage::kShareResidentLimit) / 4;
    const std::string past = std::to_string(kPast >> 20);
    Shown shown = show();
    const auto small = load(shown, "<!-- stand-in:swell 1 -->", "http://127.0.0.1/small.html");
    ASSERT_TRUE(small);
    EXPECT_EQ(load(shown, "<!-- stand-in:swell " + past + " -->", "http://127.0.0.1/large.html"), small)
        << "a small process is the site's next page's";
    const auto next = load(shown, "<!-- stand-in:swell 1 -->", "http://127.0.0.1/next.html");
    ASSERT_TRUE(next);
    EXPECT_NE(next, small);
    EXPECT_TRUE(runUntil([&] { return page_test::gone(*small); }, 30));
    ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
    shown.web->removeFromSuperview();
    web::PageProcess::take().reset();
}

// A page's first screen is asked with its build and drawn right after it: the screen that shows
// the page then asks its process nothing more, where a process slow to draw would keep it behind.
TEST_F(SharedProcessTest, APagesFirstScreenComesWithItsBuild)
{
    // The stand-in draws each picture a second after it is asked.
    const page_test::PageSettingsKept kept;
    ::setenv("JOBCLIENT_PAGE_PROGRAM", JOBCLIENT_PAGE_STAND_IN, 1);
    web::PageProcess::take().reset();
    Shown shown = show();
    ASSERT_TRUE(load(shown, "<!-- stand-in:slow-draw --><p>slow</p>", "http://127.0.0.1/slow.html"));
    ASSERT_TRUE(runUntil([&] { return !shown.web->pictureBehind(); }, 30));

    shown.web->snapshot(ui::Screen::main().scale());
    EXPECT_FALSE(shown.web->pictureBehind()) << "the screen asked for a picture of its own";
    // Another scale is another picture, which comes late.
    shown.web->snapshot(ui::Screen::main().scale() + 1);
    EXPECT_TRUE(shown.web->pictureBehind());
    EXPECT_TRUE(runUntil([&] { return !shown.web->pictureBehind(); }, 30));

    // A view taller than the screen (sized to its page) shows the part its screen's draw asks.
    shown.web->setFrame({0, 20, 320, 4000});
    ASSERT_TRUE(load(shown, "<!-- stand-in:slow-draw --><p>tall</p>", "http://127.0.0.1/tall.html"));
    EXPECT_FALSE(shown.web->pictureBehind()) << "a screen was drawn ahead for a view taller than the screen";

    ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
    shown.web->removeFromSuperview();
    web::PageProcess::take().reset();
}

// A page of no scripts of its own answers scripts as any page: its script context is made when
// first asked for, as it would have stood from the build.
TEST(PageHostTest, APageOfNoScriptsAnswersScriptsAsAnyPage)
{
    testing_support::runUntilIdle();
    web::PageHost host([](const fnd::Value&) {});
    auto plain = [&](std::uint64_t page, bool scripts) {
        auto load = pageRequest(page, "load");
        load["html"] = "<title>plain</title><p>plain</p>";
        load["baseURL"] = "http://127.0.0.1/";
        load["scripts"] = scripts;
        return host.handle(load, -1);
    };
    auto evaluate = [&](std::uint64_t page, const std::string& script) {
        auto asked = pageRequest(page, "evaluate");
        asked["script"] = script;
        return host.handle(asked, -1);
    };

    const auto built = plain(1, true);
    EXPECT_EQ(built["scripted"], true);
    EXPECT_EQ(built["stopped"], false);
    EXPECT_EQ(built["title"], "plain");
    const auto ran = evaluate(1, "document.title = 'retitled'; 1 + 1");
    EXPECT_EQ(ran["result"], "2");
    EXPECT_EQ(ran["title"], "retitled");
    EXPECT_EQ(evaluate(1, "document.title")["result"], "retitled") << "a second context was made";

    plain(2, true);
    EXPECT_EQ(host.handle(pageRequest(2, "stopScripts"), -1)["stopped"], true);
    EXPECT_TRUE(evaluate(2, "1")["result"].is_null()) << "a page stopped before its first script ran one";

    plain(3, true);
    EXPECT_EQ(host.handle(pageRequest(3, "dropScripts"), -1)["scripted"], false);
    EXPECT_TRUE(evaluate(3, "1")["result"].is_null());

    EXPECT_EQ(plain(4, false)["scripted"], false);
    EXPECT_TRUE(evaluate(4, "1")["result"].is_null());
}

// In the process, a page that goes leaves nothing behind to run, and each page's reply tells its
// own timers only.
TEST(PageHostTest, PagesKeepApartAndADroppedPageLeavesNothingToRun)
{
    testing_support::runUntilIdle();
    std::vector<fnd::Value> sent;
    web::PageHost host([&](const fnd::Value& message) { sent.push_back(message); });
    auto load = pageRequest(1, "load");
    load["html"] = "<p>timed</p><script>setTimeout(function () { location = 'http://127.0.0.1/late'; }, 60000);</script>";
    load["baseURL"] = "http://127.0.0.1/";
    load["scripts"] = true;
    host.handle(load, -1);
    const auto timed = host.handle(pageRequest(1, "runScripts"), -1);
    ASSERT_TRUE(timed.contains("nextTimer"));

    auto plain = pageRequest(2, "load");
    plain["html"] = "<p>plain</p>";
    plain["baseURL"] = "http://127.0.0.1/";
    plain["scripts"] = true;
    const auto built = host.handle(plain, -1);
    EXPECT_FALSE(built.contains("nextTimer")) << "a page told another's timer";
    EXPECT_EQ(built["snapshot"]["text"], "plain");
    EXPECT_EQ(host.pageCount(), 2u);

    host.handle(pageRequest(1, "drop"), -1);
    EXPECT_EQ(host.pageCount(), 1u);
    EXPECT_FALSE(std::isfinite(fnd::RunLoop::main().nextFireTime())) << "the dropped page's timer is still set";
    EXPECT_EQ(host.handle(pageRequest(1, "evaluate"), -1)["error"], "no page");
    EXPECT_EQ(host.handle(pageRequest(2, "extent"), -1).contains("extent"), true);
    EXPECT_TRUE(sent.empty());
}
