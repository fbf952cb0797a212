/*
 * Drives a web view as its client does and checks what that client hears: which addresses are put
 * to the delegate, what scripts may do and for how long, how history walks, what a failed load
 * writes to the log, and how pages are laid out and drawn. A recording delegate keeps its
 * callbacks in lists, which tests compare once the run loop has settled. The earlier tests hand
 * HTML straight to a view outside any window; later ones serve pages, sheets and pictures from
 * loopback services and wait on a condition, since those answers come in their own time. The lists
 * grow through a whole test, so a step that compares them exactly often clears them first. The
 * application and the cookie store are shared between tests, so what a test leaves there is
 * cleared.
 */
#include "platform/foundation/Value.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/RemotePage.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/Driver.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/support/HeldBytes.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

using testing_support::advance;
using testing_support::runUntil;
using testing_support::runUntilIdle;

namespace {

using Strings = std::vector<std::string>;

// Keeps what the view tells its delegate, in the order told, and refuses addresses by prefix, so a
// test can see both what was asked and whether a load followed.
class RecordingWebDelegate : public ui::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
        ui::WebViewNavigationType type) override
    {
        // The three lists grow together: the same index in each describes one question, until a
        // test clears one of them alone.
        asked.push_back(request.url);
        mainDocuments.push_back(request.mainDocumentURL);
        types.push_back(type);
        // The hook runs while the view still waits for the answer, which lets a test run scripts
        // in the page at that very moment.
        if (onAsk)
            onAsk(webView, request.url);
        return !fnd::hasPrefix(request.url, refusedPrefix);
    }
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    // The title is read at the moment of the callback, so "finish X" proves both that the load
    // ended and what title the page had by then. A page without a title gives "finish " with the
    // space kept.
    void webViewDidFinishLoad(ui::WebView& webView) override { events.push_back("finish " + webView.pageTitle()); }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError& error) override
    {
        events.push_back("fail");
        // One code for each "fail" in the events, in the same order.
        errors.push_back(error.code);
    }

    Strings asked;
    Strings mainDocuments;
    std::vector<ui::WebViewNavigationType> types;
    Strings events;
    std::vector<ui::WebViewErrorCode> errors;
    // Scheme the client keeps for itself. A test that wants such an address to go on to the loader
    // sets another prefix.
    std::string refusedPrefix = "objc://";
    // Empty unless a test sets it, and checked for that before the call.
    std::function<void(ui::WebView&, const std::string&)> onAsk;
};

// A view with a delegate and no window, enough for scripts, navigation, history and text heights.
// Tests that tap at a point or look at pixels use the fixtures built on UiTest instead.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alerts live in the shared application, and tests count them exactly, so one left by an
        // earlier test would make those counts wrong. The reset is done on both sides of each
        // test.
        ui::Application::resetForTesting();
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
    }
    void TearDown() override { ui::Application::resetForTesting(); }

    // Runs the loop until idle after the load, so scripts have run and the addresses they ask for
    // have reached the delegate before the caller looks. Without a base the page's address is put
    // to the delegate as about:blank.
    void load(const std::string& html, std::optional<std::string> base = std::nullopt)
    {
        web->loadHTMLString(html, std::move(base));
        runUntilIdle();
    }

    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
};

TEST_F(WebViewTest, AScriptsLocationChangeIsPutToTheDelegateWithItsExactAddress)
{
    // The script asks while the page is still loading. The address it sets must come through
    // unchanged, its query included.
    load(R"(<html><head><title>分享</title></head><body><p>邀请好友</p>
        <script>document.location = "objc://share?x=1";</script></body></html>)",
        "http://m.example.com/invite/");

    // The first entry is the page's own load under its base address, the second the script's. Both
    // go through the same question to the delegate.
    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/invite/", "objc://share?x=1"}));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::Other);
    // Refused: no load starts and the page stays.
    EXPECT_EQ(delegate->events, (Strings{"start", "finish 分享"}));
    EXPECT_EQ(web->pageTitle(), "分享");
    // The request shown is still the page's: a refused address must not replace it, nor the title,
    // text or script context checked around it.
    EXPECT_EQ(web->request()->url, "http://m.example.com/invite/");
    EXPECT_EQ(web->pageText(), "邀请好友");
    EXPECT_EQ(web->evaluateScript("1 + 1"), std::optional<std::string>("2"));
}

TEST_F(WebViewTest, EvaluatesTheClientsScriptsInThePagesContext)
{
    load("<html><body><script>function f(s) { return s + '!' }</script></body></html>");

    EXPECT_EQ(web->evaluateScript("f('a')"), std::optional<std::string>("a!"));
    // A statement without a value gives an empty string, which is not the same as no result:
    // nullopt is kept for scripts that fail.
    EXPECT_EQ(web->evaluateScript("var counter = 41;"), std::optional<std::string>(""));
    // The variable made by the call before is still there, since the calls share the page's one
    // global scope: 41 becomes 42.
    EXPECT_EQ(web->evaluateScript("++counter"), std::optional<std::string>("42"));
    EXPECT_EQ(web->evaluateScript("document.title = '新标题'; document.title"), std::optional<std::string>("新标题"));
    // The script changed the page's document itself, so the view's title follows.
    EXPECT_EQ(web->pageTitle(), "新标题");
    // Failures are no result, and the context lives on.
    EXPECT_EQ(web->evaluateScript("f("), std::nullopt);
    EXPECT_EQ(web->evaluateScript("throw new Error('x')"), std::nullopt);
    EXPECT_EQ(web->evaluateScript("missing()"), std::nullopt);
    // After a syntax error, a thrown error and an unknown function, the f that the page defined
    // can still be called.
    EXPECT_EQ(web->evaluateScript("f('b')"), std::optional<std::string>("b!"));
    // Before any page there is no context.
    EXPECT_EQ(ui::WebView::create()->evaluateScript("1"), std::nullopt);
}

// A getter of the page's that never returns would otherwise cost the script budget on every read.
TEST_F(WebViewTest, TheTitleIsReadAsThePageSetItWithoutRunningTheirScript)
{
    // The title is set first, then the script tries to put endless getters in its place. The try
    // lets the script reach its last line even if the property may not be redefined.
    load("<html><head><title>标题</title></head><body><script>document.title = '设置的标题';"
         "try { Object.defineProperty(document, 'title', {get: function () { for (;;) {} }}); } catch (e) {}"
         "document = {get title() { for (;;) {} }};</script></body></html>");
    EXPECT_EQ(web->pageTitle(), "设置的标题");
}

TEST_F(WebViewTest, AScriptLinkRunsInThePageAndLoadsNothing)
{
    load(R"html(<html><head><title>页</title></head><body><a href="javascript:leave(%22x%22)">返回</a>
        <script>function leave(why) { document.location = "objc://" + why; }</script></body></html>)html",
        "http://m.example.com/page/");
    ASSERT_TRUE(web->tapLink("返回"));
    runUntilIdle();
    // The javascript: address itself is not among those asked: the tap ran it in the page, and
    // what reaches the delegate is the address the function then set.
    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/page/", "objc://x"}));
    // Still the one start and finish of the page's own load, as the address the script asked for
    // was refused.
    EXPECT_EQ(delegate->events, (Strings{"start", "finish 页"}));
    EXPECT_EQ(web->request()->url, "http://m.example.com/page/");
}

TEST_F(WebViewTest, AScriptThatFailsDoesNotStopTheOthers)
{
    // The first script element ends with an error at its call. The second is separate and must
    // still run and leave its variable behind.
    load(R"(<script>undefinedFunction();</script><script>var after = 'ran';</script>)");
    EXPECT_EQ(web->evaluateScript("after"), std::optional<std::string>("ran"));
    // The page has no title, so nothing follows the space. The finish comes in spite of the failed
    // script.
    EXPECT_EQ(delegate->events.back(), "finish ");
}

TEST_F(WebViewTest, EveryFrameSourceIsPutToTheDelegateToo)
{
    // Three forms of address resolve against /touch/index.html: "/jobs?id=3" from the site's root,
    // "frame.html" beside the page as /touch/frame.html, and the objc one stands as it is.
    load(R"(<html><body><a href="/jobs?id=3">职位</a><iframe src="frame.html"></iframe>
        <iframe src="objc://isnewversion"></iframe></body></html>)",
        "http://m.example.com/touch/index.html");

    // The page comes first, then its frames in document order. A link is not asked for until it is
    // tapped, so /jobs is missing here.
    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/touch/index.html", "http://m.example.com/touch/frame.html",
                                   "objc://isnewversion"}));
    ASSERT_EQ(web->links().size(), 1u);
    EXPECT_EQ(web->links().front().url, "http://m.example.com/jobs?id=3");
    // The refused frame still counts as one of the page's frames.
    EXPECT_EQ(web->frames().size(), 2u);
}

TEST_F(WebViewTest, ALoadNamesTheTopPageItBelongsTo)
{
    load(R"(<html><body><iframe src="frame.html"></iframe></body></html>)", "http://m.example.com/touch/index.html");
    web->evaluateScript("location.href = 'objc://top'");
    runUntilIdle();
    // The three are the page, its frame and the script's move. The frame's own address is
    // frame.html, yet it names the page above it; a move of the top page names the address it goes
    // to.
    EXPECT_EQ(delegate->mainDocuments, (Strings{"http://m.example.com/touch/index.html",
                                           "http://m.example.com/touch/index.html", "objc://top"}));
}

TEST_F(WebViewTest, AddressesFromScriptsAndLinksComeWithTheirNonAsciiBytesEscaped)
{
    load(R"(<html><body><a href="objc://searchkeywords?keywords会计">搜</a></body></html>)", "http://m.example.com/");
    // Drops the page's own load, so the comparison below holds the two addresses asked for
    // afterwards.
    delegate->asked.clear();
    web->evaluateScript("document.location = 'objc://searchkeywords?keywords' + '销售'");
    // The script's address is put to the delegate before the link is tapped. Asked for together,
    // the later could take the earlier one's place.
    runUntilIdle();
    ASSERT_TRUE(web->tapLink("搜"));
    runUntilIdle();
    // The UTF-8 bytes are escaped one by one, three to each of these characters: 销 becomes
    // %E9%94%80 and 会 becomes %E4%BC%9A. The ASCII part, the question mark included, stays as
    // written.
    EXPECT_EQ(delegate->asked, (Strings{"objc://searchkeywords?keywords%E9%94%80%E5%94%AE",
                                   "objc://searchkeywords?keywords%E4%BC%9A%E8%AE%A1"}));
}

// The budget is real time: a page's endless loop must not hang the client whatever the test clock.
// How long past the budget it ends depends on how loaded the machine is; that it ends does not.
TEST_F(WebViewTest, AnEndlessScriptIsStoppedAfterItsBudgetAndThePageGoesOn)
{
    using Clock = std::chrono::steady_clock;
    // The first script never ends by itself. The second sets the title, so the title at the finish
    // shows that the page went on after the first was stopped.
    web->loadHTMLString("<html><head><title>循环</title></head><body><script>while(true){}</script>"
                        "<script>document.title = '之后';</script></body></html>",
        "http://m.example.com/");
    // Waits on the event itself, with ten seconds as the limit, because the script budget passes
    // in real time and not on the test's clock.
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty() && delegate->events.back() == "finish 之后"; }, 10));

    const auto evaluated = Clock::now();
    EXPECT_EQ(web->evaluateScript("while(true){}"), std::nullopt);
    // Set a little under the second a script is given, so it shows the script was really let run.
    // There is no upper limit, as a loaded machine may take longer.
    EXPECT_GE(Clock::now() - evaluated, std::chrono::milliseconds(900));
    EXPECT_EQ(web->evaluateScript("1+1"), std::optional<std::string>("2"));

    // The first timer is due at 10 ms and loops for its second, then the page rests for another,
    // so the second timer runs at about 2 s although it was due at 20 ms. The three seconds below
    // leave room for that.
    web->evaluateScript("setTimeout(function () { for (;;) {} }, 10); setTimeout(function () { document.title = 'next'; }, 20)");
    // After each run of a second the page rests a second before its next timer.
    advance(3);
    EXPECT_EQ(web->pageTitle(), "next");
}

TEST_F(WebViewTest, TheDelegateCanInjectScriptsWhileItDecides)
{
    // Loaded before the hook is set, so the hook does not run for this page's own load.
    load("<html><body>内容</body></html>", "http://m.example.com/");
    // As the client does before every load: define its bridge object in the page shown.
    delegate->onAsk = [](ui::WebView& webView, const std::string&) {
        // Runs in the page shown, not in the one asked about. As a plain global variable it is
        // still there for scripts evaluated later.
        webView.evaluateScript("var jobclient = {finish: function () {document.location = \"objc://back\";}};");
    };
    web->evaluateScript("location.href = 'objc://ping'");
    runUntilIdle();
    delegate->asked.clear();

    // The function returns nothing, hence the empty string. Its address is put to the delegate
    // only when the loop runs, not inside this call.
    EXPECT_EQ(web->evaluateScript("jobclient.finish()"), std::optional<std::string>(""));
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"objc://back"}));
}

TEST_F(WebViewTest, OnlyTheLastAddressAScriptAsksForInOneTurnCounts)
{
    load("<html><body></body></html>", "http://m.example.com/");
    delegate->asked.clear();
    // Both assignments happen in one script, before the view looks at where to go. The second
    // replaces the first, which the delegate never hears of.
    web->evaluateScript("window.location.href = 'objc://first'; window.location = 'objc://second';");
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"objc://second"}));
}

TEST_F(WebViewTest, TimersRunOnTheClockAndDieWithTheirPage)
{
    // The cancelled timer passes its code as a string, the other form setTimeout takes, and would
    // be due first, at 100 ms.
    load(R"(<script>setTimeout(function () { document.title = 'later'; }, 500);
        var cancelled = setTimeout("document.title = 'never'", 100); clearTimeout(cancelled);</script>)");
    // At 0.4 s the cancelled timer's time has passed and the other's has not, so an empty title
    // shows both that the cancel held and that 500 ms is kept. At 0.6 s the other has run.
    advance(0.4);
    EXPECT_EQ(web->pageTitle(), "");
    advance(0.2);
    EXPECT_EQ(web->pageTitle(), "later");

    // Due a second from now, but its page is replaced before that. Two seconds later the delegate
    // must have heard nothing from it.
    web->evaluateScript("setTimeout(function () { location.href = 'objc://late'; }, 1000)");
    load("<html><head><title>next</title></head></html>");
    // The new page's own load has just been recorded and is not what this step looks for.
    delegate->asked.clear();
    advance(2);
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(web->pageTitle(), "next");
}

// A timer's run is the page's own: the client's loop goes on while it runs, and hears later.
TEST_F(WebViewTest, APagesLongTimerHoldsNothingOfTheClient)
{
    load("<html><head><title>页</title></head></html>");
    web->evaluateScript("setTimeout(function () { for (;;) {} }, 100)");
    // The clock moved as it moves between turns, the loop not waiting on the page.
    ASSERT_NE(testing_support::virtualClock(), nullptr);
    // Brings the clock to the timer's 100 ms and no further. The loop's next run then starts the
    // page's endless script.
    testing_support::virtualClock()->advance(0.1);
    // Must come back while the script still runs. The check after it sees the page's work still
    // under way, which it could not if the loop had waited for the script to be stopped.
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(web::RemotePage::workUnderWay()) << "the loop came back only once the page's second of script had run";
    // The script is stopped at its budget, in real time, and the page must then answer again.
    ASSERT_TRUE(runUntil([] { return !web::RemotePage::workUnderWay(); }, 30));
    EXPECT_EQ(web->evaluateScript("1+1"), std::optional<std::string>("2")) << "the page goes on";
}

// A view kept for the whole run (the guidance tab's) holds a bounded back list, as a browser does.
TEST_F(WebViewTest, HistoryKeepsTheLatestPagesAndBackWalksThroughEachToTheOldestKept)
{
    const std::size_t kept = ui::WebView::kKeptHistoryEntries;
    // Three more than are kept, so exactly the first three pages, 0 to 2, have to drop out of the
    // history.
    const std::size_t loads = kept + 3;
    const auto title = [](std::size_t page) { return "页" + std::to_string(page); };
    for (std::size_t page = 0; page < loads; ++page)
        load("<html><head><title>" + title(page) + "</title></head></html>");
    ASSERT_EQ(web->pageTitle(), title(loads - 1));

    std::size_t backs = 0;
    // Starts at the page shown, the last one loaded, and expects the title before it after each
    // step. The count of steps ends the loop even if the view always claimed it could go back.
    for (std::size_t page = loads - 1; web->canGoBack() && backs < loads; --page) {
        web->goBack();
        runUntilIdle();
        ++backs;
        ASSERT_EQ(web->pageTitle(), title(page - 1)) << "after " << backs << " steps back";
    }
    // One step fewer than the entries kept, since the page shown is one of them. The oldest left
    // is page loads - kept, which is 3.
    EXPECT_EQ(backs, kept - 1);
    EXPECT_EQ(web->pageTitle(), title(loads - kept));
    // Going back from the oldest entry must change nothing: the title stays that of page 3.
    web->goBack();
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), title(loads - kept)) << "back went past the oldest kept";

    // Forward walks the same entries again, and a new load drops those ahead of it.
    web->goForward();
    runUntilIdle();
    // One step forward from page 3 shows page 4.
    EXPECT_EQ(web->pageTitle(), title(loads - kept + 1));
    load("<html><head><title>新</title></head></html>");
    EXPECT_FALSE(web->canGoForward());
    // The new page was loaded from page 4, so it took the place of page 5 and those after it, and
    // back leads to page 4 again.
    web->goBack();
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), title(loads - kept + 1));
}

// A page's replies hold the view weakly and may come after it has gone: such a weak pointer keeps
// only the count, never the view's own memory, as it would if the two were made as one block.
TEST_F(WebViewTest, AWeakPointerKeptPastTheViewsOwnersKeepsNoneOfItsMemory)
{
    // Both numbers are bytes above what the thread held before the view was made: first with the
    // view alive, then with its owners gone and a weak pointer left.
    struct Held {
        std::int64_t whileShown;
        std::int64_t afterOwners;
    };
    // The weak pointer must live until the second reading. It keeps the control block allocated,
    // and the question is whether the view's own memory is kept along with it.
    const auto makeAndLetGo = [] {
        const auto before = heapHeldByThisThread();
        auto view = ui::WebView::create({0, 0, 320, 480});
        const std::weak_ptr<ui::WebView> late = view;
        Held held{heapHeldByThisThread() - before, 0};
        // Lets go of the last owner, so the view is destroyed here. The expired weak pointer
        // confirms that nothing else held it.
        view.reset();
        EXPECT_TRUE(late.expired());
        held.afterOwners = heapHeldByThisThread() - before;
        return held;
    };
    // Left out of the measurement: shared things made with the first view stay allocated and would
    // look like memory the weak pointer keeps.
    makeAndLetGo(); // what the first view makes once for all
    const auto held = makeAndLetGo();
    // Makes the limits follow the type's size. Had object and count been one block, at least this
    // many bytes would remain, four times the quarter allowed below.
    const auto viewSize = static_cast<std::int64_t>(sizeof(ui::WebView));
    // Guards the test itself: if the counter did not see the view at all, the check after this one
    // would pass without proving anything.
    EXPECT_GE(held.whileShown, viewSize) << "the heap is not counted";
    EXPECT_LT(held.afterOwners, viewSize / 4) << held.afterOwners << " of " << held.whileShown << " bytes while shown";
}

TEST_F(WebViewTest, AlertsShowOnTheScreen)
{
    load("<script>alert('请先登录');</script>", "http://m.example.com/");
    const auto& alerts = ui::Application::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), "请先登录");
    // The alert's title is the host of the page's base address.
    EXPECT_EQ(alerts.front()->title(), "m.example.com");
}

TEST_F(WebViewTest, APageShowsOneAlertAtATime)
{
    // The script asks for ten thousand alerts in one go. The first is shown and the rest are
    // dropped, not queued, or pressing its button would bring up the next one.
    load("<script>for (var i = 0; i < 10000; ++i) alert('第' + i + '条');</script>", "http://m.example.com/");
    const auto& alerts = ui::Application::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), "第0条");
    alerts.front()->pressButtonAtIndex(0);
    runUntilIdle();
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
    // Once the first alert is gone the page may show another, so the limit is on alerts at the
    // same time and not on their number over the page's life.
    web->evaluateScript("alert('again')");
    ASSERT_EQ(ui::Application::shared().alerts().size(), 1u);
    EXPECT_EQ(ui::Application::shared().alerts().front()->message(), "again");
}

TEST_F(WebViewTest, AnAddressItCannotFetchFailsAfterTheDelegateAllowedIt)
{
    // With this prefix the delegate allows the objc address, so it reaches the loader, which has
    // no way to fetch it.
    delegate->refusedPrefix = "never";
    web->loadRequest(ui::URLRequest::withURL("objc://uploadVedioMethod?resumeId=1"));
    runUntilIdle();
    // Allowing the address is what makes the start come before the failure. A refused address
    // gives neither.
    EXPECT_EQ(delegate->events, (Strings{"start", "fail"}));
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::UnsupportedURL}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, ReportsTheHeightItsTextNeeds)
{
    load("<p>短</p>");
    const double shortHeight = web->fittedHeight();
    std::string longText;
    // Two hundred repeats wrap to far more than five lines at 320 points, so the factor of five
    // below does not hang on the font's exact widths.
    for (int i = 0; i < 200; ++i)
        longText += "求职指导 ";
    load("<p>" + longText + "</p>");
    EXPECT_GT(shortHeight, 0);
    EXPECT_GT(web->fittedHeight(), shortHeight * 5);
    // The scroll view takes the page's height in layout, so this has to come before its content
    // size is read.
    web->layoutIfNeeded();
    EXPECT_EQ(web->scrollView()->contentSize().height, web->fittedHeight());
    EXPECT_EQ(web->sizeThatFits({160, 0}).width, 160);
    // At half the view's width the same text wraps into more lines and needs more height. The
    // width asked for comes back unchanged.
    EXPECT_GT(web->sizeThatFits({160, 0}).height, web->fittedHeight());
}

// Adds a loopback service with two pages linked one to the other, for loads that really go over
// HTTP and end in their own time.
class WebViewOverHttpTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        ASSERT_TRUE(service.start());
        service.onPath("/first", loopback::Reply::raw(
            R"(<html><head><title>第一页</title></head><body><a href="/second">下一页</a></body></html>)"));
        // The script adds to the title, so "第二页!" in a test shows that the page fetched has also
        // run its scripts.
        service.onPath("/second", loopback::Reply::raw(
            R"(<html><head><title>第二页</title></head><body><script>document.title += '!';</script></body></html>)"));
    }

    // Waits until that many loads have ended since the test began. The count runs over the whole
    // event list, so a test asks for 1, then 2, then 3 after its successive loads.
    bool finished(std::size_t count)
    {
        return runUntil([&] {
            // Failures count as well, so a load that goes wrong ends the wait at once and the
            // checks after it tell what happened, instead of ten seconds passing.
            return std::count_if(delegate->events.begin(), delegate->events.end(),
                       [](const std::string& event) { return event.rfind("finish", 0) == 0 || event == "fail"; })
                >= static_cast<long>(count);
        }, 10);
    }

    loopback::LoopbackService service{"ui-test-key"};
};

TEST_F(WebViewOverHttpTest, LoadsPagesFollowsLinksAndGoesBack)
{
    web->loadRequest(ui::URLRequest::withURL(service.url("/first")));
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(web->pageTitle(), "第一页");
    EXPECT_FALSE(web->canGoBack());

    ASSERT_TRUE(web->tapLink("下一页"));
    ASSERT_TRUE(finished(2));
    // The link says "/second"; the delegate hears it resolved against the page's address.
    EXPECT_EQ(delegate->asked.back(), service.url("/second"));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::LinkClicked);
    EXPECT_EQ(web->pageTitle(), "第二页!");
    EXPECT_TRUE(web->canGoBack());

    web->goBack();
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::BackForward);
    EXPECT_EQ(web->pageTitle(), "第一页");
    EXPECT_TRUE(web->canGoForward());

    web->reload();
    ASSERT_TRUE(finished(4));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::Reload);
    // First page, second page, first again on going back, and the reload: each of the four steps
    // asks the server anew.
    EXPECT_EQ(service.requestCount(), 4u);
}

TEST_F(WebViewOverHttpTest, StoppingALoadFailsItAsCancelled)
{
    // The two second delay keeps the load under way while the test stops it.
    service.onPath("/slow", loopback::Reply::raw("<html></html>").after(2));
    web->loadRequest(ui::URLRequest::withURL(service.url("/slow")));
    runUntilIdle();
    ASSERT_TRUE(web->isLoading());
    web->stopLoading();
    // The loop is not run in between, so the failure is told within stopLoading itself.
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::Cancelled}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewOverHttpTest, AServerThatDoesNotAnswerFailsTheLoad)
{
    // The address is taken while the service runs. Once it has stopped nothing answers there, and
    // the load fails at connecting.
    const std::string url = service.url("/first");
    service.stop();
    web->loadRequest(ui::URLRequest::withURL(url));
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::CannotConnect}));
}

// A load that fails says why in one line of the log, in words: the redirect refused and where it
// led, or the hop that failed; so do a page whose process is ended and a sheet cut at its bound,
// on the client's side and on the page's. Every address is told without its user part, query and
// fragment, which may carry a password or the session's ticket, and a refused target by its
// scheme alone.
TEST_F(WebViewOverHttpTest, EveryFailedLoadLogsItsCause)
{
    // The text with each web address in it, up to the space or line's end after it, made one mark.
    const auto withoutAddresses = [](std::string text) {
        for (std::size_t at = 0; (at = text.find("http", at)) != std::string::npos;) {
            if (text.compare(at, 7, "http://") != 0 && text.compare(at, 8, "https://") != 0) {
                ++at;
                continue;
            }
            // An address at the end of the text has no space or line break after it, and the size
            // then stands for its end.
            const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
            text.replace(at, end - at, "<address>");
            // The mark is nine characters long. The search goes on behind it.
            at += 9;
        }
        return text;
    };
    // How a row ends: with an error at the delegate, with the page's process killed by the test
    // and then an error, or with a load that succeeds and is judged by the log alone.
    enum class Then { Fails, ProcessEnded, Logs };
    // One load and what it must leave in the log. Rows that do not ask for /away leave the
    // location empty, and the code is not looked at for rows that only log.
    struct Case {
        const char* what;
        std::string location; // where /away redirects
        std::string asked;
        // What the log holds: whole lines, or pieces of one.
        std::vector<std::string> said;
        ui::WebViewErrorCode code = ui::WebViewErrorCode::CannotConnect;
        Then then = Then::Fails;
    };
    // The scheme keeps its colon and the rest of the target becomes dots. Schemes are told in
    // lower case, so "JavaScript:" is expected as "javascript:".
    const auto refused = [](const std::string& scheme) {
        return "a redirect led to " + scheme + "... (only http and https addresses are followed)";
    };
    // A whole line with its line break, so nothing may follow the cause.
    const auto failed = [](const std::string& page, const std::string& cause) {
        return "jobclient: the page " + page + " could not be loaded: " + cause + "\n";
    };
    // The service's address for `path`, with a user and a password.
    const auto withUser = [&](const std::string& path) { return "http://userx:PASSSECRET@" + service.url(path).substr(7); };
    const std::string away = service.url("/away?ticks=SECRET-TICKET");
    const std::string shown = service.url("/away?...");
    const std::string sheet = service.url("/s/huge.css?...");
    const Case cases[] = {
        {"to a file", "file:///etc/hostname", away, {failed(shown, refused("file:"))}, ui::WebViewErrorCode::UnsupportedURL},
        {"to data", "data:text/html,SECRET-PAGE", away, {failed(shown, refused("data:"))}, ui::WebViewErrorCode::UnsupportedURL},
        {"to a script", "JavaScript:alert('SECRET')", away, {failed(shown, refused("javascript:"))},
         ui::WebViewErrorCode::UnsupportedURL},
        {"to a blank page", "about:blank", away, {failed(shown, refused("about:"))}, ui::WebViewErrorCode::UnsupportedURL},
        {"to ftp", "ftp://127.0.0.1/SECRET", away, {failed(shown, refused("ftp:"))}, ui::WebViewErrorCode::UnsupportedURL},
        {"to the client's own scheme", "tovanapp://jobdetail?SECRET", away, {failed(shown, refused("tovanapp:"))},
         ui::WebViewErrorCode::UnsupportedURL},
        {"round a loop", service.url("/loop"), away, {failed(shown, "its redirects go round in a loop")}},
        {"eleven hops", service.url("/hop/1"), away, {failed(shown, "it was redirected more than 10 times")}},
        {"to an unknown host", "http://nosuch.invalid/SECRET", away, {failed(shown, "the host nosuch.invalid was not found")}},
        {"an address not of the web", "", "file:///etc/hostname", {failed("file:...", "only http and https addresses are loaded")},
         ui::WebViewErrorCode::UnsupportedURL},
        {"from an address with a user and a fragment", "file:///etc/hostname", withUser("/away#FRAGSECRET"),
         {failed(service.url("/away#..."), refused("file:"))}, ui::WebViewErrorCode::UnsupportedURL},
        {"an address with a session in its path", "", "http://nosuch.invalid/p.html;jsessionid=SECRET",
         {failed("http://nosuch.invalid/p.html;...", "the host nosuch.invalid was not found")}},
        // The line's address cut to its bound, before the mark of its query.
        {"an address of 100,000 bytes", "", "http://nosuch.invalid/" + std::string(100000, 'a') + "?ticket=SECRET",
         {"jobclient: the page http://nosuch.invalid/" + std::string(fnd::kAddressLogBytes - 29, 'a')
          + "...?... could not be loaded: "}},
        {"from an address with a user, a ticket and a fragment", "http://nosuch.invalid/SECRET",
         withUser("/away?ticket=TICKETSECRET#FRAGSECRET"), {failed(shown, "the host nosuch.invalid was not found")}},
        {"a page whose process is ended", "", withUser("/page?ticket=TICKETSECRET#FRAGSECRET"),
         {"jobclient: the page " + service.url("/page?...") + " was stopped: "}, ui::WebViewErrorCode::PageProcessGone,
         Then::ProcessEnded},
        {"a page whose sheet is cut", "", withUser("/styled?ticket=TICKETSECRET#FRAGSECRET"),
         {"jobclient: the page " + service.url("/styled?...") + " had its style sheet " + sheet + " cut at the bound of ",
          " says: jobclient: the page " + service.url("/styled?...") + " was cut at the bound of its style sheets (",
          "): " + sheet + " kept "},
         ui::WebViewErrorCode::CannotConnect, Then::Logs},
        {"a page whose scripts ask for too many loads", "", withUser("/busy?ticket=TICKETSECRET#FRAGSECRET"),
         {"jobclient: the page " + service.url("/busy?...") + " asked for more than 10 loads within 10 s; "},
         ui::WebViewErrorCode::CannotConnect, Then::Logs},
        {"a page whose sheets pass their bound together", "", withUser("/sheets?ticket=TICKETSECRET#FRAGSECRET"),
         {"jobclient: the page " + service.url("/sheets?...") + " had its style sheet " + sheet + " cut at the bound of 8388608 bytes of its sheets together\n",
          "jobclient: the page " + service.url("/sheets?...") + " had its style sheet " + sheet + " left out at the bound of 8388608 bytes of its sheets together\n"},
         ui::WebViewErrorCode::CannotConnect, Then::Logs},
    };
    // The two send to each other, and the row enters the circle through /away.
    service.onPath("/loop", loopback::Reply::raw("", "text/plain", 302).withHeader("Location", "/loop-back"));
    service.onPath("/loop-back", loopback::Reply::raw("", "text/plain", 302).withHeader("Location", "/loop"));
    for (int hop = 1; hop <= 11; ++hop) {
        service.onPath("/hop/" + std::to_string(hop),
            loopback::Reply::raw("", "text/plain", 302).withHeader("Location", "/hop/" + std::to_string(hop + 1)));
    }
    service.onPath("/page", loopback::Reply::raw("<html><body>a page</body></html>"));
    // Each time the page is loaded its script asks for it again, until the view's limit on loads
    // ends it.
    service.onPath("/busy", loopback::Reply::raw("<html><body><script>location.reload();</script></body></html>"));
    service.onPath("/styled", loopback::Reply::raw(
        R"(<html><head><link rel="stylesheet" href="/s/huge.css?sheet=SHEETSECRET#SHEETFRAGSECRET"></head><body>styled</body></html>)"));
    // Seven sheets: six read ahead, the two past 8 MB cut; the seventh, asked by the page, left out.
    std::string sheets = "<html><head>";
    // The number in the query gives each link an address of its own, while the service answers all
    // of them from the one path.
    for (int copy = 1; copy <= 7; ++copy)
        sheets += "<link rel=\"stylesheet\" href=\"/s/huge.css?sheet=" + std::to_string(copy) + "SECRET#SHEETFRAGSECRET\">";
    service.onPath("/sheets", loopback::Reply::raw(sheets + "</head><body>styled</body></html>"));
    // 5 MB of rules: past what is read of one sheet, and past its share of the layout's.
    std::string huge;
    // Each rule has a different class name, and rules are added until the text reaches 5 MB, that
    // is 5,242,880 bytes. Two such sheets together already pass the 8,388,608 bytes allowed to a
    // page.
    for (int rule = 0; huge.size() < (std::size_t{5} << 20); ++rule)
        huge += ".r" + std::to_string(rule) + "{color:#123456}\n";
    service.onPath("/s/huge.css", loopback::Reply::raw(huge, "text/css"));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // The last row's page done with: a page reloading itself may still be loading.
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }, 60));
        // Set anew for each row, so the one address /away leads wherever the row says.
        service.onPath("/away", loopback::Reply::raw("", "text/plain", 302).withHeader("Location", row.location));
        // An error left from the row before would end this row's wait before its own load had
        // failed.
        delegate->errors.clear();
        // One capture for each row, made before the load starts, so the lines found belong to this
        // row.
        page_test::LogCapture log;
        web->loadRequest(ui::URLRequest::withURL(row.asked));
        // Every line the row looks for is in the log, whatever it tells of its addresses: waited for
        // so, a line that tells an address it must not fails the row once it is written.
        const auto saidAll = [&] {
            // Used for waiting, not for judging. The log and the pieces have their addresses
            // replaced alike, and the exact text is compared once the wait is over.
            const std::string said = withoutAddresses(log.text());
            return std::all_of(row.said.begin(), row.said.end(),
                [&](const std::string& piece) { return said.find(withoutAddresses(piece)) != std::string::npos; });
        };
        if (row.then == Then::ProcessEnded) {
            // The process id can be read only when the page has one, so the load must be over and
            // the id present before it is used.
            ASSERT_TRUE(runUntil([&] { return !web->isLoading() && web->pageProcessId().has_value(); }, 60));
            const int pid = *web->pageProcessId();
            // kill takes 0 and negative numbers for whole groups of processes, and 1 is the
            // system's first process, so none of these may reach the next line.
            ASSERT_GT(pid, 1);
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
            // Its end is seen off the main thread, while nothing of the client's is under way:
            // waited for on the loop's real time.
            ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !delegate->errors.empty(); }, 60));
            EXPECT_EQ(delegate->errors.front(), row.code);
        } else if (row.then == Then::Logs) {
            // The page's own lines come as the page is built, after its load finished.
            ASSERT_TRUE(runUntil(saidAll, 60)) << log.text();
        } else {
            ASSERT_TRUE(runUntil([&] { return !delegate->errors.empty(); }, 60));
            EXPECT_EQ(delegate->errors.front(), row.code);
        }
        // Here the pieces are compared with their addresses as the log told them.
        for (const std::string& piece : row.said)
            EXPECT_TRUE(log.holds(piece)) << piece << "\n" << log.text();
        // Searches the row's whole capture, so a secret in some other line fails the row too.
        EXPECT_FALSE(log.holds("SECRET")) << log.text();
    }
}

} // namespace


namespace {

TEST_F(WebViewTest, WithScriptsOffNoScriptRunsAndNothingCanBeEvaluated)
{
    // Set before the load: the page must be built without scripts from its start.
    web->setScriptsEnabled(false);
    // Three ways to notice a script: the inline one changes the title and asks for another page,
    // and the body's onload sets the title once more.
    load("<html><head><title>page</title><script>document.title = 'ran'; window.location.href = 'http://x.test/';"
         "</script></head><body onload=\"document.title='loaded'\">text</body></html>");
    EXPECT_EQ(web->pageTitle(), "page");
    EXPECT_EQ(web->pageText(), "text");
    EXPECT_EQ(delegate->asked, (Strings{"about:blank"})) << "no navigation asked for by the script";
    // No result, and the next check shows that the script had no effect either: it was not run
    // with its value merely withheld.
    EXPECT_EQ(web->evaluateScript("document.title = 'evaluated'; 1 + 1"), std::nullopt);
    EXPECT_EQ(web->pageTitle(), "page");

    web->setScriptsEnabled(true);
    load("<script>document.title = 'ran';</script>");
    EXPECT_EQ(web->pageTitle(), "ran") << "turned on again, the next page runs its scripts";
}

} // namespace

namespace {

// A page laid out and drawn, with its pictures from a loopback site.
class WebViewLayoutTest : public UiTest {
protected:
    // Serves a red picture of 60 by 40 points and one whose bytes are no picture although its type
    // says so. The view goes into the window, so taps at screen points can reach it.
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(pictures.start());
        pictures.onPath("/red.png", loopback::Reply::raw(png(gfx::Color{1, 0, 0, 1}, {60, 40}), "image/png"));
        pictures.onPath("/broken.png", loopback::Reply::raw("not a picture", "image/png"));
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);
    }

    // Gives an empty string if the picture cannot be encoded.
    static std::string png(gfx::Color color, gfx::Size size)
    {
        const auto bytes = gfx::Image::filled(color, size).pngData();
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // The bounding box of the pure red pixels the web view shows, in its own points.
    std::optional<gfx::Rect> redBox()
    {
        // At one pixel a point, pixel positions are the view's own points and need no scaling.
        const gfx::Image shot = web->snapshot(1);
        std::optional<gfx::Rect> box;
        for (int y = 0; y < shot.pixelHeight(); ++y) {
            for (int x = 0; x < shot.pixelWidth(); ++x) {
                const gfx::Color c = shot.colorAt(x, y);
                // Leaves a little room for rounding in the drawing. Without a matching pixel the
                // result is nullopt, which lets tests wait for the picture to appear.
                if (c.red > 0.95 && c.green < 0.05 && c.blue < 0.05) {
                    const gfx::Rect pixel{static_cast<double>(x), static_cast<double>(y), 1, 1};
                    // Each pixel counts as a 1 by 1 box, so columns 8 to 67 join to x 8 and width
                    // 60, not 59.
                    box = box ? box->unionWith(pixel) : pixel;
                }
            }
        }
        return box;
    }

    loopback::LoopbackService pictures{"ui-test-key"};
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
};

TEST_F(WebViewLayoutTest, APageIsLaidOutWithItsPictureWhereTheHtmlPutsItAndItsLinksTappable)
{
    // The page names three pictures: one good, one with bytes that cannot be decoded, and one the
    // service does not have.
    web->loadHTMLString(R"(<html><head><title>指南</title></head><body><h1>求职指南</h1>
        <p>应届生求职，先把简历写好，再准备面试。</p>
        <ul><li>简历</li><li><a href="/next?from=list">面试技巧</a></li></ul>
        <img src="/red.png"><img src="/broken.png" width="30" height="20"><img src="/missing.png">
        <p>图片之后的文字</p></body></html>)",
        pictures.url("/guide/"));
    ASSERT_TRUE(runUntil([&] { return redBox().has_value(); }, 10)) << "the picture is drawn once it came";

    // Taken again after the wait. The position and size below are read from pixels, not from the
    // layout's own account of itself.
    const auto picture = redBox();
    EXPECT_EQ(picture->x(), 8) << "at the body's left margin";
    EXPECT_EQ(picture->size, (gfx::Size{60, 40})) << "at its own size";
    const auto links = web->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].text, "面试技巧");
    ASSERT_EQ(links[0].boxes.size(), 1u);
    const gfx::Rect link = links[0].boxes[0];
    EXPECT_GT(link.minY(), 80) << "below the heading and the paragraph";
    EXPECT_GE(link.minX(), 40) << "indented as a list item";
    EXPECT_LE(link.maxY(), picture->minY()) << "the list comes before the picture";
    // Neither the broken picture nor the missing one stops the rest.
    EXPECT_EQ(web->pageText(), "求职指南\n应届生求职，先把简历写好，再准备面试。\n简历\n面试技巧\n图片之后的文字");
    EXPECT_GT(web->scrollView()->contentSize().height, picture->maxY());

    delegate->asked.clear();
    // The link's box is in the scroll view's content, while the driver taps at a point of the
    // screen, so the middle of the box is converted first.
    const gfx::Point onScreen = web->scrollView()->convertPointToView({link.midX(), link.midY()}, nullptr);
    ui::Driver::tapAt(onScreen);
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{pictures.url("/next?from=list")}));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::LinkClicked);

    // Beside the link, a tap asks nothing.
    delegate->asked.clear();
    // Sixty points right of the link but at the same height, still on the list item's line.
    ui::Driver::tapAt(web->scrollView()->convertPointToView({link.maxX() + 60, link.midY()}, nullptr));
    runUntilIdle();
    EXPECT_TRUE(delegate->asked.empty());
}

TEST_F(WebViewLayoutTest, APageIsDrawnAtTheScreensPixelsNotStretchedFromItsPoints)
{
    // A one-point bar across a white page, at a point half way in: at two pixels a point its two
    // rows are black and the rows around them white; drawn at one and stretched, they blur.
    web->loadHTMLString(R"(<body style="margin:0;background:#fff"><div style="height:11px"></div>)"
                        R"(<div style="height:1px;background:#000"></div></body>)",
        "http://m.example.com/");
    runUntilIdle();
    web->layoutIfNeeded();
    // Two pixels a point: the 320 point view gives 640 columns, and the bar from 11 to 12 points
    // down fills rows 22 and 23.
    const gfx::Image shot = web->snapshot(2);
    // The rows read below go down to 24, so a shot that is too small has to end the test here.
    ASSERT_GE(shot.pixelHeight(), 30);
    // Near the left edge, in the middle and near the right edge of the 640 columns.
    for (const int x : {2, 320, 630}) {
        EXPECT_EQ(shot.colorAt(x, 21), (gfx::Color{1, 1, 1, 1})) << "above, x " << x;
        EXPECT_EQ(shot.colorAt(x, 22), (gfx::Color{0, 0, 0, 1})) << "x " << x;
        EXPECT_EQ(shot.colorAt(x, 23), (gfx::Color{0, 0, 0, 1})) << "x " << x;
        EXPECT_EQ(shot.colorAt(x, 24), (gfx::Color{1, 1, 1, 1})) << "below, x " << x;
    }
}

TEST_F(WebViewLayoutTest, ChineseWrapsAtTheViewsWidthAndNoLineStartsWithPunctuation)
{
    // The counts below hold only if each ideograph is exactly 16 points wide, whatever fonts the
    // machine has.
    useFixedMetrics();
    // 16-point ideographs, 16 points each: 19 fit the 304 points inside the body's margins.
    std::string paragraph;
    // Nineteen ideographs and a comma, five times over, make 100 characters. At 19 to a line that
    // is at least six lines, so the five boxes asked for below are sure to be there.
    for (int i = 0; i < 5; ++i)
        paragraph += "一二三四五六七八九十一二三四五六七八九，";
    // The whole paragraph is one link, so the link's boxes give the lines one by one.
    web->loadHTMLString("<p><a href=\"x\">" + paragraph + "</a></p>", "http://m.example.com/");
    runUntilIdle();
    web->layoutIfNeeded();
    const auto links = web->links();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_GE(links[0].boxes.size(), 5u);
    for (const gfx::Rect& line : links[0].boxes)
        EXPECT_LE(line.maxX(), 312) << "within the view";
    // Nineteen ideographs would fill the first line and leave "，" to start the next: it stays
    // with the ideograph before it instead, and the first line ends one character early.
    EXPECT_EQ(links[0].boxes[0].width(), 18 * 16);
}

TEST_F(WebViewLayoutTest, StyleSheetsOfThePagesOwnSiteApplyAndOthersAreNotFetched)
{
    // A second service on a port of its own, which makes it another origin even on the same
    // machine.
    loopback::LoopbackService other{"ui-test-key"};
    ASSERT_TRUE(other.start());
    // Its own sheet imports another origin's, which is no more the page's than a link to it.
    pictures.onPath("/site.css",
        loopback::Reply::raw("@import url(" + other.url("/imported.css") + "); .aside { display: none; }", "text/css"));
    web->loadHTMLString("<html><head><link rel=\"stylesheet\" href=\"/site.css\">"
                        "<link rel=\"stylesheet\" href=\"" + other.url("/other.css") + "\"></head>"
                        "<body><p>正文</p><p class=\"aside\">旁注</p></body></html>",
        pictures.url("/page.html"));
    // The second paragraph leaves the page's text only when the page's own sheet has been fetched
    // and applied, so this waits for exactly that.
    ASSERT_TRUE(runUntil([&] { return web->pageText() == "正文"; }, 10)) << web->pageText();
    // The next timer is over a second away, so no short wait for sheets is still pending.
    EXPECT_GT(fnd::RunLoop::main().nextFireTime(), fnd::Clock::current().monotonic() + 1)
        << "the wait for the sheets went with them: nothing close at hand holds a wait for rest";
    // A request to the other site could still come late, so zero is counted after everything has
    // come to rest.
    testing_support::runUntilQuiet();
    EXPECT_EQ(other.requestCount(), 0u);
    // A page first laid out without its sheet and then again with it would count two.
    EXPECT_EQ(web->pageCosts().layouts, 1u) << "the page is built with its own sheet from the start";
}

TEST_F(WebViewLayoutTest, APictureFromAnotherSiteIsFetchedWithoutTheTicketOrCookiesOfThePage)
{
    loopback::LoopbackService site{"ui-test-key"};
    ASSERT_TRUE(site.start());
    // The page sits on one service and names its picture on the other by full address.
    site.onPath("/article", loopback::Reply::raw("<html><body><p>正文</p><img src=\"" + pictures.url("/red.png") + "\"></body></html>"));
    // The page's site by another name than the picture's, as two sites are; the person holds a
    // cookie of each, and the picture's site's goes with no page of another site.
    net::CookieStore::shared().setCookie({"localhost", "/", "session", "SECRET-COOKIE"});
    ASSERT_TRUE(net::CookieStore::shared().setCookie({"127.0.0.1", "/", "session", "SECRET-PICTURE-SITE-COOKIE"}));
    auto request = ui::URLRequest::withURL("http://localhost:" + std::to_string(site.port()) + "/article?ticket=SECRET-TICKET");
    request.headers.emplace_back("ticket", "SECRET-TICKET");
    web->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return pictures.requestCount() == 1 && redBox().has_value(); }, 10));
    // The store is shared, and these cookies would go along with requests of later tests.
    net::CookieStore::shared().deleteAllCookies();

    const auto asked = pictures.requests().front();
    EXPECT_EQ(asked.path, "/red.png");
    EXPECT_EQ(asked.query, "");
    for (const auto& [name, value] : asked.headers) {
        EXPECT_EQ(value.find("SECRET"), std::string::npos) << name;
        // A referer would tell the other site the page's address. Header names are compared in
        // lower case since their case carries no meaning.
        EXPECT_NE(fnd::toLower(name), "referer");
    }
}

// Another site's picture is fetched where the page's own words name it: its markup (escaped as
// markup escapes an address), its <base>, or a sheet of its own. What only its process lists is
// not: the process may be a page's code.
TEST_F(WebViewLayoutTest, AnotherSitesPictureIsFetchedWhereThePageNamesIt)
{
    loopback::LoopbackService site{"ui-test-key"};
    ASSERT_TRUE(site.start());
    // The pictures' service by number, while the pages are loaded from "localhost", so the two
    // count as different sites.
    const std::string other = "http://127.0.0.1:" + std::to_string(pictures.port());
    for (const char* path : {"/markup.png", "/base.png", "/sheet.png"})
        pictures.onPath(path, loopback::Reply::raw(png(gfx::Color{0, 0, 1, 1}, {20, 20}), "image/png"));
    // The div that uses this is empty, and without a height its background would have no area to
    // be drawn in.
    site.onPath("/site.css", loopback::Reply::raw(".s { background: url('" + other + "/sheet.png'); height: 20px; }", "text/css"));
    // The markup writes "&amp;" for the "&" of the real address. The picture must be recognised as
    // named by the page although the two texts differ.
    site.onPath("/page", loopback::Reply::raw("<html><head><link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
                                              "<img src=\"" + other + "/markup.png?a=1&amp;b=2\"><div class=\"s\"></div></body></html>"));
    // The relative "base.png" turns into an address of the other site only through the <base>
    // element.
    site.onPath("/based", loopback::Reply::raw("<html><head><base href=\"" + other + "/\"></head><body><img src=\"base.png\">"
                                               "</body></html>"));
    // A set of paths without queries, so a picture asked for twice counts once and the waits below
    // can go by size.
    auto asked = [&] {
        std::set<std::string> paths;
        for (const auto& request : pictures.requests())
            paths.insert(request.path);
        return paths;
    };
    web->loadRequest(ui::URLRequest::withURL("http://localhost:" + std::to_string(site.port()) + "/page"));
    // The first page names two pictures, one in its markup and one in its sheet. The third comes
    // with the page that has a <base>.
    ASSERT_TRUE(runUntil([&] { return asked().size() == 2; }, 10)) << asked().size();
    // The person's cookie of the pictures' site goes with none of them, the <base>'s included.
    ASSERT_TRUE(net::CookieStore::shared().setCookie({"127.0.0.1", "/", "session", "SECRET-PICTURE-SITE-COOKIE"}));
    web->loadRequest(ui::URLRequest::withURL("http://localhost:" + std::to_string(site.port()) + "/based"));
    ASSERT_TRUE(runUntil([&] { return asked().size() == 3; }, 10));
    net::CookieStore::shared().deleteAllCookies();
    EXPECT_EQ(asked(), (std::set<std::string>{"/markup.png", "/base.png", "/sheet.png"}));
    for (const auto& request : pictures.requests())
        EXPECT_EQ(request.header("Cookie"), std::nullopt) << request.path;
}

} // namespace

namespace {

// The sample service's pages, as the client shows them: each draws every picture it names,
// keeps the link texts the scripts tap, and fits the phone's width at 320 and 414 points.
class SamplePagesTest : public UiTest {
protected:
    // Answers each request from the files under the web root, so the pages find their sheets and
    // pictures at the paths they name.
    void SetUp() override
    {
        UiTest::SetUp();
        site.onAnyOther([this](const loopback::ReceivedRequest& request) {
            // The leading slash is dropped because joining a path with an absolute one would
            // replace the root instead of going below it.
            std::filesystem::path file = std::filesystem::path(JOBCLIENT_WEB_ROOT) / request.path.substr(1);
            // A path that ends in a slash means the folder's index page: /touch/zt/zdlm/ is read
            // from touch/zt/zdlm/index.html.
            if (request.path.ends_with("/"))
                file /= "index.html";
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                // The service answers while the test's own thread may be reading the list, so both
                // sides take the lock.
                std::lock_guard lock(mutex);
                // Remembered by path, so the check can name which file a page asked for in vain,
                // not just that a picture is absent.
                missing.push_back(request.path);
                return loopback::Reply::raw("", "text/plain", 404);
            }
            std::ostringstream bytes;
            bytes << in.rdbuf();
            const std::string type = file.extension() == ".png" ? "image/png"
                : file.extension() == ".css"                    ? "text/css"
                                                                : "text/html; charset=utf-8";
            // Fills the owner's mark in as the file is sent. The page gets a long line of text
            // there, which has to fit the phone's width too.
            return loopback::Reply::raw(fnd::replaceAll(bytes.str(), "{resumeOwner}", "李明 · 北京理工大学 · 计算机科学与技术"), type);
        });
        ASSERT_TRUE(site.start());
    }

    // Makes a new view of the given width in the window. The caller takes it out again when done,
    // so that the next page is shown alone.
    std::shared_ptr<ui::WebView> show(double width)
    {
        auto web = ui::WebView::create({0, 64, width, 504});
        window->addSubview(web);
        return web;
    }

    // Order matters here: the page must be at rest and laid out before missing files, link boxes
    // and sizes say anything. A failed ASSERT leaves this function only, and the caller goes on
    // with its next page.
    void check(ui::WebView& web, const Strings& linkTexts, const std::string& shotName)
    {
        // Quiet: the page, its style sheets and its pictures fetched, decoded and applied.
        testing_support::runUntilQuiet(10);
        web.layoutIfNeeded();
        {
            // Held just for this look at the list and released before the snapshots, so a request
            // that comes meanwhile is not kept waiting.
            std::lock_guard lock(mutex);
            EXPECT_TRUE(missing.empty()) << shotName << " names " << fnd::join(missing, ", ");
        }
        const auto links = web.links();
        for (const auto& text : linkTexts) {
            // The whole text has to match, as it does for the scripts that tap links by their
            // text.
            const auto found = std::find_if(links.begin(), links.end(), [&](const auto& link) { return link.text == text; });
            ASSERT_NE(found, links.end()) << shotName << " has no link " << text;
            ASSERT_FALSE(found->boxes.empty()) << text;
            for (const gfx::Rect& box : found->boxes)
                EXPECT_LE(box.maxX(), web.bounds().width()) << shotName << ": " << text << " runs off the page";
        }
        // No wider than the view, so the page does not scroll sideways.
        EXPECT_LE(web.scrollView()->contentSize().width, web.bounds().width());
        testing_support::keepPicture(web.snapshot(2), shotName);
        // And the whole page, as a person scrolling through it sees it.
        if (const auto& subviews = web.scrollView()->subviews(); !subviews.empty())
            testing_support::keepPicture(subviews.front()->snapshot(2), "whole-" + shotName);
    }

    loopback::LoopbackService site{"ui-test-key"};
    std::mutex mutex;
    // Grows over the whole test and is never cleared: a file missing from one page is reported for
    // the pages after it as well.
    Strings missing;
};

TEST_F(SamplePagesTest, DrawTheirPicturesAndFitThePhone)
{
    std::ifstream articles(std::filesystem::path(JOBCLIENT_WEB_ROOT) / "../data/ent/articleDetail.by-articleId.json");
    std::ostringstream articleText;
    articleText << articles.rdbuf();
    const auto article = fnd::parseJson(articleText.str());
    // Stops before the article is read if the file is absent, is not valid JSON or has no such
    // entry.
    ASSERT_TRUE(article && article->contains("5101"));
    // The body is later loaded without a base address, so its pictures need full addresses. The
    // mark is replaced by the running service's own.
    const std::string body = fnd::replaceAll(fnd::stringValue((*article)["5101"]["html5"]), "{webRoot}", site.baseURL());

    for (const double width : {320.0, 414.0}) {
        // Gives "-320.png" and "-414.png", so the two widths keep separate pictures.
        const std::string suffix = "-" + std::to_string(static_cast<int>(width)) + ".png";
        struct Page {
            std::string path;
            Strings links;
            std::string shot;
        };
        // Each page comes with link texts that must be found on it and the name its picture is
        // kept under.
        for (const Page& page : {Page{"/touch/zt/zdlm/", {"搜职位", "回复", "邀请好友", "群面的十个常见问题", "绑定手机", "合作网站"}, "web-guide"},
                 Page{"/touch/zt/zdlm/resume.html", {"返回"}, "web-guide-article"},
                 Page{"/resume/mynewresume/", {"编辑简历", "上传视频", "关闭"}, "web-resume"},
                 Page{"/oauth2.0/authorize/", {"小明", "小红", "取消授权"}, "web-qq"}}) {
            auto web = show(width);
            web->loadRequest(ui::URLRequest::withURL(site.url(page.path)));
            check(*web, page.links, page.shot + suffix);
            web->removeFromSuperview();
        }
        auto web = show(width);
        // The article's HTML is loaded as it is, without a request for a page, as an article's
        // body is shown from data.
        web->loadHTMLString(body);
        check(*web, {"校园招聘指南"}, "web-article-body" + suffix);
        web->removeFromSuperview();
    }
    // Four pages at two widths are 8 requests for pages. At least 16 in all means that pictures
    // and sheets were asked for as well.
    EXPECT_GE(site.requestCount(), 8u * 2) << "pages and their pictures";
}

} // namespace
