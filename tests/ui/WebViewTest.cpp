#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <chrono>

using testing_support::advance;
using testing_support::runUntil;
using testing_support::runUntilIdle;

namespace {

using Strings = std::vector<std::string>;

class RecordingWebDelegate : public ui::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
        ui::WebViewNavigationType type) override
    {
        asked.push_back(request.url);
        mainDocuments.push_back(request.mainDocumentURL);
        types.push_back(type);
        if (onAsk)
            onAsk(webView, request.url);
        return !fnd::hasPrefix(request.url, refusedPrefix);
    }
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView& webView) override { events.push_back("finish " + webView.pageTitle()); }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError& error) override
    {
        events.push_back("fail");
        errors.push_back(error.code);
    }

    Strings asked;
    Strings mainDocuments;
    std::vector<ui::WebViewNavigationType> types;
    Strings events;
    std::vector<ui::WebViewErrorCode> errors;
    std::string refusedPrefix = "objc://";
    std::function<void(ui::WebView&, const std::string&)> onAsk;
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
    }
    void TearDown() override { ui::Application::resetForTesting(); }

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
    load(R"(<html><head><title>分享</title></head><body><p>邀请好友</p>
        <script>document.location = "objc://share?x=1";</script></body></html>)",
        "http://m.example.com/invite/");

    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/invite/", "objc://share?x=1"}));
    EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::Other);
    // Refused: no load starts and the page stays.
    EXPECT_EQ(delegate->events, (Strings{"start", "finish 分享"}));
    EXPECT_EQ(web->pageTitle(), "分享");
    EXPECT_EQ(web->request()->url, "http://m.example.com/invite/");
    EXPECT_EQ(web->pageText(), "邀请好友");
    EXPECT_EQ(web->evaluateScript("1 + 1"), std::optional<std::string>("2"));
}

TEST_F(WebViewTest, EvaluatesTheClientsScriptsInThePagesContext)
{
    load("<html><body><script>function f(s) { return s + '!' }</script></body></html>");

    EXPECT_EQ(web->evaluateScript("f('a')"), std::optional<std::string>("a!"));
    EXPECT_EQ(web->evaluateScript("var counter = 41;"), std::optional<std::string>(""));
    EXPECT_EQ(web->evaluateScript("++counter"), std::optional<std::string>("42"));
    EXPECT_EQ(web->evaluateScript("document.title = '新标题'; document.title"), std::optional<std::string>("新标题"));
    EXPECT_EQ(web->pageTitle(), "新标题");
    // Failures are no result, and the context lives on.
    EXPECT_EQ(web->evaluateScript("f("), std::nullopt);
    EXPECT_EQ(web->evaluateScript("throw new Error('x')"), std::nullopt);
    EXPECT_EQ(web->evaluateScript("missing()"), std::nullopt);
    EXPECT_EQ(web->evaluateScript("f('b')"), std::optional<std::string>("b!"));
    // Before any page there is no context.
    EXPECT_EQ(ui::WebView::create()->evaluateScript("1"), std::nullopt);
}

TEST_F(WebViewTest, AScriptLinkRunsInThePageAndLoadsNothing)
{
    load(R"html(<html><head><title>页</title></head><body><a href="javascript:leave(%22x%22)">返回</a>
        <script>function leave(why) { document.location = "objc://" + why; }</script></body></html>)html",
        "http://m.example.com/page/");
    ASSERT_TRUE(web->tapLink("返回"));
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/page/", "objc://x"}));
    EXPECT_EQ(delegate->events, (Strings{"start", "finish 页"}));
    EXPECT_EQ(web->request()->url, "http://m.example.com/page/");
}

TEST_F(WebViewTest, AScriptThatFailsDoesNotStopTheOthers)
{
    load(R"(<script>undefinedFunction();</script><script>var after = 'ran';</script>)");
    EXPECT_EQ(web->evaluateScript("after"), std::optional<std::string>("ran"));
    EXPECT_EQ(delegate->events.back(), "finish ");
}

TEST_F(WebViewTest, EveryFrameSourceIsPutToTheDelegateToo)
{
    load(R"(<html><body><a href="/jobs?id=3">职位</a><iframe src="frame.html"></iframe>
        <iframe src="objc://isnewversion"></iframe></body></html>)",
        "http://m.example.com/touch/index.html");

    EXPECT_EQ(delegate->asked, (Strings{"http://m.example.com/touch/index.html", "http://m.example.com/touch/frame.html",
                                   "objc://isnewversion"}));
    ASSERT_EQ(web->links().size(), 1u);
    EXPECT_EQ(web->links().front().url, "http://m.example.com/jobs?id=3");
    EXPECT_EQ(web->frames().size(), 2u);
}

TEST_F(WebViewTest, ALoadNamesTheTopPageItBelongsTo)
{
    load(R"(<html><body><iframe src="frame.html"></iframe></body></html>)", "http://m.example.com/touch/index.html");
    web->evaluateScript("location.href = 'objc://top'");
    runUntilIdle();
    EXPECT_EQ(delegate->mainDocuments, (Strings{"http://m.example.com/touch/index.html",
                                           "http://m.example.com/touch/index.html", "objc://top"}));
}

TEST_F(WebViewTest, AddressesFromScriptsAndLinksComeWithTheirNonAsciiBytesEscaped)
{
    load(R"(<html><body><a href="objc://searchkeywords?keywords会计">搜</a></body></html>)", "http://m.example.com/");
    delegate->asked.clear();
    web->evaluateScript("document.location = 'objc://searchkeywords?keywords' + '销售'");
    runUntilIdle();
    ASSERT_TRUE(web->tapLink("搜"));
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"objc://searchkeywords?keywords%E9%94%80%E5%94%AE",
                                   "objc://searchkeywords?keywords%E4%BC%9A%E8%AE%A1"}));
}

// The budget is real time: a page's endless loop must not hang the client whatever the test clock.
TEST_F(WebViewTest, AnEndlessScriptIsStoppedAfterItsBudgetAndThePageGoesOn)
{
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    web->loadHTMLString("<html><head><title>循环</title></head><body><script>while(true){}</script>"
                        "<script>document.title = '之后';</script></body></html>",
        "http://m.example.com/");
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty() && delegate->events.back() == "finish 之后"; }, 10));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));

    const auto evaluated = Clock::now();
    EXPECT_EQ(web->evaluateScript("while(true){}"), std::nullopt);
    EXPECT_GE(Clock::now() - evaluated, std::chrono::milliseconds(900));
    EXPECT_EQ(web->evaluateScript("1+1"), std::optional<std::string>("2"));

    web->evaluateScript("setTimeout(function () { for (;;) {} }, 10); setTimeout(function () { document.title = 'next'; }, 20)");
    const auto timers = Clock::now();
    // After each run of a second the page rests a second before its next timer.
    advance(3);
    EXPECT_EQ(web->pageTitle(), "next");
    EXPECT_LT(Clock::now() - timers, std::chrono::seconds(2));
}

TEST_F(WebViewTest, TheDelegateCanInjectScriptsWhileItDecides)
{
    load("<html><body>内容</body></html>", "http://m.example.com/");
    // As the client does before every load: define its bridge object in the page shown.
    delegate->onAsk = [](ui::WebView& webView, const std::string&) {
        webView.evaluateScript("var jobclient = {finish: function () {document.location = \"objc://back\";}};");
    };
    web->evaluateScript("location.href = 'objc://ping'");
    runUntilIdle();
    delegate->asked.clear();

    EXPECT_EQ(web->evaluateScript("jobclient.finish()"), std::optional<std::string>(""));
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"objc://back"}));
}

TEST_F(WebViewTest, OnlyTheLastAddressAScriptAsksForInOneTurnCounts)
{
    load("<html><body></body></html>", "http://m.example.com/");
    delegate->asked.clear();
    web->evaluateScript("window.location.href = 'objc://first'; window.location = 'objc://second';");
    runUntilIdle();
    EXPECT_EQ(delegate->asked, (Strings{"objc://second"}));
}

TEST_F(WebViewTest, TimersRunOnTheClockAndDieWithTheirPage)
{
    load(R"(<script>setTimeout(function () { document.title = 'later'; }, 500);
        var cancelled = setTimeout("document.title = 'never'", 100); clearTimeout(cancelled);</script>)");
    advance(0.4);
    EXPECT_EQ(web->pageTitle(), "");
    advance(0.2);
    EXPECT_EQ(web->pageTitle(), "later");

    web->evaluateScript("setTimeout(function () { location.href = 'objc://late'; }, 1000)");
    load("<html><head><title>next</title></head></html>");
    delegate->asked.clear();
    advance(2);
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(web->pageTitle(), "next");
}

TEST_F(WebViewTest, AlertsShowOnTheScreen)
{
    load("<script>alert('请先登录');</script>", "http://m.example.com/");
    const auto& alerts = ui::Application::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), "请先登录");
    EXPECT_EQ(alerts.front()->title(), "m.example.com");
}

TEST_F(WebViewTest, AnAddressItCannotFetchFailsAfterTheDelegateAllowedIt)
{
    delegate->refusedPrefix = "never";
    web->loadRequest(ui::URLRequest::withURL("objc://uploadVedioMethod?resumeId=1"));
    runUntilIdle();
    EXPECT_EQ(delegate->events, (Strings{"start", "fail"}));
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::UnsupportedURL}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewTest, ReportsTheHeightItsTextNeeds)
{
    load("<p>短</p>");
    const double shortHeight = web->fittedHeight();
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "求职指导 ";
    load("<p>" + longText + "</p>");
    EXPECT_GT(shortHeight, 0);
    EXPECT_GT(web->fittedHeight(), shortHeight * 5);
    web->layoutIfNeeded();
    EXPECT_EQ(web->scrollView()->contentSize().height, web->fittedHeight());
    EXPECT_EQ(web->sizeThatFits({160, 0}).width, 160);
    EXPECT_GT(web->sizeThatFits({160, 0}).height, web->fittedHeight());
}

class WebViewOverHttpTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        ASSERT_TRUE(service.start());
        service.onPath("/first", loopback::Reply::raw(
            R"(<html><head><title>第一页</title></head><body><a href="/second">下一页</a></body></html>)"));
        service.onPath("/second", loopback::Reply::raw(
            R"(<html><head><title>第二页</title></head><body><script>document.title += '!';</script></body></html>)"));
    }

    bool finished(std::size_t count)
    {
        return runUntil([&] {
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
    EXPECT_EQ(service.requestCount(), 4u);
}

TEST_F(WebViewOverHttpTest, StoppingALoadFailsItAsCancelled)
{
    service.onPath("/slow", loopback::Reply::raw("<html></html>").after(2));
    web->loadRequest(ui::URLRequest::withURL(service.url("/slow")));
    runUntilIdle();
    ASSERT_TRUE(web->isLoading());
    web->stopLoading();
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::Cancelled}));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebViewOverHttpTest, AServerThatDoesNotAnswerFailsTheLoad)
{
    const std::string url = service.url("/first");
    service.stop();
    web->loadRequest(ui::URLRequest::withURL(url));
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(delegate->errors, (std::vector<ui::WebViewErrorCode>{ui::WebViewErrorCode::CannotConnect}));
}

} // namespace


namespace {

TEST_F(WebViewTest, WithScriptsOffNoScriptRunsAndNothingCanBeEvaluated)
{
    web->setScriptsEnabled(false);
    load("<html><head><title>page</title><script>document.title = 'ran'; window.location.href = 'http://x.test/';"
         "</script></head><body onload=\"document.title='loaded'\">text</body></html>");
    EXPECT_EQ(web->pageTitle(), "page");
    EXPECT_EQ(web->pageText(), "text");
    EXPECT_EQ(delegate->asked, (Strings{"about:blank"})) << "no navigation asked for by the script";
    EXPECT_EQ(web->evaluateScript("document.title = 'evaluated'; 1 + 1"), std::nullopt);
    EXPECT_EQ(web->pageTitle(), "page");

    web->setScriptsEnabled(true);
    load("<script>document.title = 'ran';</script>");
    EXPECT_EQ(web->pageTitle(), "ran") << "turned on again, the next page runs its scripts";
}

} // namespace
