/*
 * Times how long a reply's JSON text takes to become a window snapshot. The stage sets up a
 * folder, a local service and a window, then pushes the screen, all before timing starts. The
 * reply text is built once from the benchmark's argument, and each pass judges that same text
 * again, hands its data to the one screen and draws it.
 */
#include "bench/BenchFolder.h"
#include "account/WhoSeeMeVC.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "service/RequestEnvelope.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// "谁看过我" from the text of a "/who/watchResume" reply to the screen drawn: the reply judged,
// the list taken and the table reloaded, laid out and drawn with the window. 1,000 records
// against a page's worth of 20.
namespace {

const char* const kBenchCipherKey = "5a4b3c2d1e0f11223344556677889900";

std::string replyText(int count)
{
    fnd::Value visits = fnd::Value::array();
    // The ids run on from 9000 so that no two records share one: a count of 20 gives 9000 to 9019.
    for (int i = 0; i < count; ++i)
        visits.push_back({{"id", std::to_string(9000 + i)},
                          {"entheadImages", ""},
                          {"entName", "星辰科技有限公司第" + std::to_string(i) + "分公司"},
                          {"createTime", "2015-06-01 10:20"}});
    const fnd::Value reply{{"mobileRespHeader", {{"respCode", 2000}, {"respDesc", "success"}}},
                           {"mobileRespBody", {{"data", {{"resumeVisiteds", visits}}}}}};
    return fnd::jsonText(reply);
}

struct Stage {
    Stage() : service(kBenchCipherKey)
    {
        fnd::Sandbox::setRoot(folder.path());
        service.start();
        // No other handler is registered here, so whatever the screen asks for while it loads gets
        // an empty success from the local service.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return loopback::Reply::success({}); });
        ::setenv("JOBCLIENT_SERVICE_ROOT", service.baseURL().c_str(), 1);
        ::setenv("JOBCLIENT_CIPHER_KEY", kBenchCipherKey, 1);
        window = ui::Window::create();
        navigation = ui::NavigationController::create(ui::ViewController::create());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = WhoSeeMeVC::create();
        navigation->pushViewController(screen, false);
        // Asking for the view here keeps its loading out of the timed loop.
        screen->view();
    }

    // Declared first, so it exists before the constructor body reads its path and is destroyed
    // last, after the screen, window and service.
    BenchFolder folder{"who-see-me"};
    loopback::LoopbackService service;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<WhoSeeMeVC> screen;
};

void BM_ReplyToListDrawn(benchmark::State& state)
{
    Stage stage;
    const auto text = replyText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto judged = judgeReplyData(false, text, "/who/watchResume");
        stage.screen->showList(judged.data);
        stage.screen->table()->layoutIfNeeded();
        // Handing over the snapshot keeps the compiler from dropping the drawing as an unused
        // result.
        benchmark::DoNotOptimize(ui::Screen::main().snapshot());
    }
}
BENCHMARK(BM_ReplyToListDrawn)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
