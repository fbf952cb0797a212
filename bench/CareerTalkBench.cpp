#include "bench/BenchFolder.h"
#include "campus/CareerTalkDays.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/UniversityLists.h"
#include "core/ImageExtras.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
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
    BenchFolder folder{"campus"};

    Stage()
    {
        fnd::Sandbox::setRoot(folder.path());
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
    // The last round's screen is let go while the clock is stopped: its teardown is no part of
    // the merge.
    std::shared_ptr<CareerTalkViewController> screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen = stage.freshScreen();
        state.ResumeTiming();
        screen->appendPage(reply, 1000);
        screen->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->careerTalkList().size());
    }
}
BENCHMARK(BM_MergeThousandTalksAndReload)->Unit(benchmark::kMillisecond);

// Merging a reply of state.range(0) talks into the day sections alone, beside the reload below.
void BM_MergeTalks(benchmark::State& state)
{
    Stage stage;
    const auto reply = talks(static_cast<int>(state.range(0)));
    std::shared_ptr<CareerTalkViewController> screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen = stage.freshScreen();
        state.ResumeTiming();
        screen->appendPage(reply, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(screen->careerTalkList().size());
    }
}
BENCHMARK(BM_MergeTalks)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One talk's start time as the list shows it.
void BM_ConvertTalkDate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CareerTalkDays::convertDate("2024-03-05 14:30:00"));
}
BENCHMARK(BM_ConvertTalkDate);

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

// Sharing a career talk: a screenshot of the 320 x 568 window at scale 2 with the detail shown,
// its crop below row 0 and the JPEG at quality 0.5, against the screenshot alone.
struct DetailStage : Stage {
    DetailStage()
    {
        fnd::Device::current().setScreenScale(2);
        CareerTalk talk;
        talk.setCareerTalkId("770201");
        navigation->pushViewController(CareerTalkDetailViewController::initWithCaeerTalk(talk), false);
        window->layoutIfNeeded();
    }
};

void BM_ScreenshotOfDetail(benchmark::State& state)
{
    DetailStage stage;
    for (auto _ : state)
        benchmark::DoNotOptimize(screenshot().pixelWidth());
}
BENCHMARK(BM_ScreenshotOfDetail)->Unit(benchmark::kMillisecond);

void BM_ShareCropAndJpegOfDetail(benchmark::State& state)
{
    DetailStage stage;
    for (auto _ : state) {
        const auto shot = screenshot();
        const auto part = getPartOfImageRect(shot, { 0, 103, shot.size().width, shot.size().height - 103 });
        auto jpeg = part ? part->jpegData(0.5) : std::nullopt;
        benchmark::DoNotOptimize(jpeg);
    }
}
BENCHMARK(BM_ShareCropAndJpegOfDetail)->Unit(benchmark::kMillisecond);

// The customisation's id lists for 1,000 base and 1,000 chosen universities (half shared), and a
// prefix search over 3,000 universities.
UniversityLists::List universities(int first, int count)
{
    UniversityLists::List list;
    for (int i = first; i < first + count; ++i)
        list.push_back({ { "universityId", std::to_string(10000 + i) },
                         { "universityName", (i % 3 == 0 ? "北京" : "华东") + std::to_string(i) + "大学" },
                         { "regionCode", "2000000000" } });
    return list;
}

void BM_CustomIdLists(benchmark::State& state)
{
    const auto base = universities(0, 1000);
    const auto chosen = universities(500, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(UniversityLists::difference(chosen, base));
}
BENCHMARK(BM_CustomIdLists)->Unit(benchmark::kMicrosecond);

void BM_PrefixSearchThreeThousand(benchmark::State& state)
{
    fnd::Value all = fnd::Value::array();
    for (auto& record : universities(0, 3000))
        all.push_back(std::move(record));
    for (auto _ : state)
        benchmark::DoNotOptimize(UniversityLists::prefixSearch(all, "北京1"));
}
BENCHMARK(BM_PrefixSearchThreeThousand)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
