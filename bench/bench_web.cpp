#include "bench/BenchSandbox.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tools/loopback/LoopbackService.h"
#include "web/ShareWebViewController.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

// The in-app page's load decision, 1,000 at a time, over what a page asks for: one of its own
// pages, a frame, another host and an unknown command. On a page of the web host each decision
// first evaluates the page's script copy and weighs the command; the baseline is the same page
// served under another host name, where neither happens.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kWebBenchCipherKey = "7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d";

constexpr const char* kHome = R"HTML(<html><head><title>首页</title>
<script>var index = 3;</script></head><body>
<a href="/p/feedback">反馈</a>
<a href="javascript:jobclient.searchkeywords('销售')">搜职位</a>
</body></html>)HTML";

class WebBenchEnvironment {
public:
    WebBenchEnvironment() : sandbox_("web", kWebBenchCipherKey)
    {
        sandbox_.service().onPath("/p/home", loopback::Reply::raw(kHome));
    }

    // The web root's own address of `path`, or the same under "localhost": another host.
    std::string url(const std::string& path, bool onWebHost)
    {
        auto address = sandbox_.service().url(path);
        if (!onWebHost)
            address.replace(address.find("127.0.0.1"), 9, "localhost");
        return address;
    }

private:
    BenchSandbox sandbox_;
};

WebBenchEnvironment& webEnvironment()
{
    static WebBenchEnvironment environment;
    return environment;
}

void decideLoads(benchmark::State& state)
{
    const bool onWebHost = state.range(0) != 0;
    auto& environment = webEnvironment();
    auto page = ShareWebViewController::create();
    const auto home = environment.url("/p/home", onWebHost);
    page->setUrl(home);
    page->setIsOrginURL("1");
    auto window = ui::Window::create();
    auto navigation = ui::NavigationController::create(ui::ViewController::create());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(page, false);
    if (!fnd::RunLoop::main().runUntil([&] { return page->web() && !page->web()->isLoading()
                                                && page->web()->pageTitle() == "首页"; }, 20))
        state.SkipWithError("the page did not load");

    std::array<ui::URLRequest, 4> asks { ui::URLRequest::withURL(environment.url("/p/feedback", onWebHost)),
                                         ui::URLRequest::withURL(environment.url("/p/frame", onWebHost)),
                                         ui::URLRequest::withURL("http://other.example/news"),
                                         ui::URLRequest::withURL("objc://backup") };
    asks[1].mainDocumentURL = home;
    for (auto _ : state) {
        int loads = 0;
        for (int i = 0; i < 1000; ++i)
            loads += page->webViewShouldStartLoadWithRequestNavigationType(*page->web(), asks[i % asks.size()],
                                                                            ui::WebViewNavigationType::LinkClicked);
        benchmark::DoNotOptimize(loads);
    }
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    window.reset();
    navigation.reset();
    page.reset();
    ui::Application::resetForTesting();
    fnd::RunLoop::main().reset();
}
BENCHMARK(decideLoads)->ArgName("webHost")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
