/*
 * Times a table reload together with the layout that follows it, on a screen filled once
 * beforehand. Running the same loop over a short and a long list shows whether the cost follows
 * the number of rows held or only those visible.
 */
#include "bench/BenchFolder.h"
#include "campus/JobTypeViewController.h"
#include "model/CampusTalk.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// The campus list of job fairs reloading and laying out its table (each visible row's time line
// with its weekday), with 1,000 fairs listed against 20.
namespace {

std::vector<JobTypeViewController::Record> campusListFairs(int count)
{
    std::vector<JobTypeViewController::Record> rows;
    for (int i = 0; i < count; ++i) {
        auto fair = CampusTalk::create();
        fair->setCampusTalkId(std::to_string(880000 + i));
        fair->setCampusTalkName("北京大学春季综合类双选会");
        // The day runs from 10 to 27 and starts again at i = 18, so it always has two digits and
        // is a real date.
        fair->setStartTime("2015-03-" + std::to_string(10 + i % 18) + " 14:00:00");
        fair->setCityName("北京");
        fair->setUniversityName("北京大学");
        rows.emplace_back(std::move(fair));
    }
    return rows;
}

void BM_ReloadCampusListFairs(benchmark::State& state)
{
    // Declared first and so destroyed last: the folder outlives the window and screen.
    const BenchFolder folder("campus-list");
    fnd::Sandbox::setRoot(folder.path());
    auto window = ui::Window::create();
    auto screen = JobTypeViewController::create();
    screen->setTypeID(3);
    window->setRootViewController(ui::NavigationController::create(screen));
    window->makeKeyAndVisible();
    // Filled outside the loop, so building the records is not timed.
    screen->appendPage(campusListFairs(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        screen->table()->reloadData();
        screen->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->table()->visibleCells().size());
    }
}
BENCHMARK(BM_ReloadCampusListFairs)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
