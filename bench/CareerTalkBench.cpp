#include "campus/CareerTalkViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// The career-talk screen reading a reply of 1,000 talks (four a day) into its day sections and
// reloading and laying out its list, against the reload and layout alone over the same sections.
namespace {

fnd::Value talks(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i) {
        const int day = 1 + i / 4;
        const std::string date = "2024-" + std::string(day / 28 + 3 < 10 ? "0" : "") + std::to_string(day / 28 + 3) + "-"
            + std::string(day % 28 + 1 < 10 ? "0" : "") + std::to_string(day % 28 + 1);
        list.push_back({{"campusTalkId", std::to_string(770000 + i)},
                        {"campusTalkName", "星河科技2027届校园招聘宣讲会"},
                        {"cityName", "北京"},
                        {"startTime", date + " 14:30:00"},
                        {"universityName", "清华大学"}});
    }
    return list;
}

struct Stage {
    Stage()
    {
        const auto root = std::filesystem::temp_directory_path() / "bench_campus";
        std::filesystem::create_directories(root);
        fnd::Sandbox::setRoot(root);
        window = ui::Window::create();
        navigation = ui::NavigationController::create(ui::ViewController::create());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<CareerTalkViewController> freshScreen()
    {
        auto screen = CareerTalkViewController::create();
        screen->view();
        return screen;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};

void BM_MergeThousandTalksAndReload(benchmark::State& state)
{
    Stage stage;
    const auto reply = talks(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = stage.freshScreen();
        state.ResumeTiming();
        screen->appendPage(reply, 1000);
        screen->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->careerTalkList().size());
    }
}
BENCHMARK(BM_MergeThousandTalksAndReload)->Unit(benchmark::kMillisecond);

void BM_ReloadThousandTalks(benchmark::State& state)
{
    Stage stage;
    auto screen = stage.freshScreen();
    screen->appendPage(talks(1000), 1000);
    for (auto _ : state) {
        screen->table()->reloadData();
        screen->table()->layoutIfNeeded();
    }
}
BENCHMARK(BM_ReloadThousandTalks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
