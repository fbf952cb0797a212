// Opening the sample article as a screen opens it: a web view handed the article and its style
// sheet, run until it tells its finish, then its first screen drawn. Each page in its own
// process, started as a spare beforehand as the client keeps one; this program builds against
// the web view of any version, so that the row reads against the in-process one before it.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#if __has_include("platform/web/PageProcess.h")
#include "platform/web/PageProcess.h"
#define JOBCLIENT_PAGE_PROCESS 1
#endif

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream file(std::filesystem::path(JOBCLIENT_WEB_ROOT) / path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The article with its sheet written in and without its picture, so that nothing is fetched.
const std::string& article()
{
    static const std::string page = [] {
        std::string html = fileText("touch/zt/zdlm/resume.html");
        const std::string link = R"(<link rel="stylesheet" href="/touch/zt/zdlm/article.css">)";
        html.replace(html.find(link), link.size(), "<style>" + fileText("touch/zt/zdlm/article.css") + "</style>");
        const std::string src = "/images/guide-resume.png";
        html.replace(html.find(src), src.size(), "");
        return html;
    }();
    return page;
}

class Finished : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView&) override { finished = true; }
    bool finished = false;
};

void articleOpenedByAWebView(benchmark::State& state)
{
    for (auto _ : state) {
#ifdef JOBCLIENT_PAGE_PROCESS
        // Pages open seconds apart, each from a spare started long before.
        state.PauseTiming();
        web::PageProcess::warmSpare();
        state.ResumeTiming();
#endif
        auto finished = std::make_shared<Finished>();
        auto view = ui::WebView::create({0, 0, 320, 568});
        view->setDelegate(finished);
        view->loadHTMLString(article(), std::string("http://127.0.0.1/touch/zt/zdlm/"));
        fnd::RunLoop::main().runUntil([&] { return finished->finished; }, 30);
        benchmark::DoNotOptimize(view->snapshot(2));
    }
}

} // namespace

BENCHMARK(articleOpenedByAWebView)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
