/*
 * Times the career talk list while it holds a thousand talks, once across a deletion and once for
 * plain table reloads. Both benchmarks first make sure of one shared environment, which stores a
 * user record and gives the loopback service fixed replies, and only then create the screen. The
 * generated list travels through the service into the screen, and both benchmarks use the same
 * predicate to tell when it has arrived. The replies stay the same throughout, so a deletion is
 * followed by the same thousand talks.
 */
#include "bench/BenchSandbox.h"
#include "campus/CareerTalkListViewController.h"
#include "core/UserDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

// My career talks with 1,000 talks over 50 days: one deletion, from its reply to the list
// reloaded from the service and laid out again, against one reload and layout of the same table.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kTalkRecordsBenchCipherKey = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
constexpr int kBenchTalks = 1000;

fnd::Value benchRecordTalks()
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < kBenchTalks; ++i) {
        const int day = i / 20; // 20 a day over 50 days from 1 March
        char start[32];
        // Talk 123 falls on day 6 and starts at 2027-03-07 12:30:00. Taking the day modulo 28
        // keeps each date valid: talk 560, on day 28, moves to 1 April, and the last talks, on day
        // 49, to 22 April.
        std::snprintf(start, sizeof start, "2027-%02d-%02d %02d:30:00", 3 + day / 28, 1 + day % 28, 9 + i % 10);
        list.push_back({{"campusTalkId", std::to_string(880000 + i)},
                        {"campusTalkName", "星河科技2027届校园招聘宣讲会"},
                        {"cityName", "北京"},
                        {"startTime", start},
                        {"universityName", "清华大学"},
                        {"state", "1"}});
    }
    return {{"total", kBenchTalks}, {"campusTalkList", list}};
}

class TalkRecordsBenchEnvironment {
public:
    // Every window gets all the talks, so the first reply fills the list, and so does the
    // reload after a deletion.
    TalkRecordsBenchEnvironment() : sandbox_("career-talk-records", kTalkRecordsBenchCipherKey)
    {
        fnd::UserDefaults::standard().setObject(UserDataManager::kUserDataKey, {{"userId", "10002"}});
        auto& service = sandbox_.service();
        service.on("/join/isPhoneAccount", loopback::Reply::success({{"status", 1}}));
        service.on("/campusTalk/recoList", loopback::Reply::success(benchRecordTalks()));
        service.on("/campusTalk/recoDel", loopback::Reply::success());
    }

private:
    BenchSandbox sandbox_;
};

void ensureTalkRecordsEnvironment()
{
    // Built on the first call, kept for both benchmarks and destroyed after main returns.
    static TalkRecordsBenchEnvironment environment;
}

bool allTalksShown(const CareerTalkListViewController& screen)
{
    // The count alone cannot show that a reload is over, because the list before a deletion and
    // the one after it both hold 1,000 talks; the two flags rule out work still under way.
    return CareerTalkDays::countOf(screen.careerTalkList()) == kBenchTalks && !screen.window().loading()
        && !screen.deleting();
}

void BM_DeleteOneOfThousandTalks(benchmark::State& state)
{
    ensureTalkRecordsEnvironment();
    auto screen = CareerTalkListViewController::initWithFlag("0");
    auto window = ui::Window::create();
    window->setRootViewController(ui::NavigationController::create(screen));
    window->makeKeyAndVisible();
    auto& loop = fnd::RunLoop::main();
    if (!loop.runUntil([&] { return allTalksShown(*screen); }, 20))
        state.SkipWithError("the talks did not arrive");
    for (auto _ : state) {
        state.PauseTiming();
        // The same id serves each pass, since the service's list still contains talk 880123 after
        // a deletion.
        screen->deleteOneMethod("880123");
        loop.runUntil([&] { return !screen->deleting(); }, 20);
        state.ResumeTiming();
        if (!loop.runUntil([&] { return allTalksShown(*screen); }, 20)) {
            state.SkipWithError("the list did not come back");
            // SkipWithError does not leave the loop by itself; breaking out still reaches the
            // teardown below.
            break;
        }
        screen->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->table()->visibleCells().size());
    }
    // The predicate stays false, so the loop turns for the full 0.05 and queued work can run while
    // the window and screen still exist.
    loop.runUntil([] { return false; }, 0.05);
    window.reset();
    screen.reset();
    ui::Application::resetForTesting();
    loop.reset();
}
BENCHMARK(BM_DeleteOneOfThousandTalks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadThousandTalkRecords(benchmark::State& state)
{
    ensureTalkRecordsEnvironment();
    auto screen = CareerTalkListViewController::initWithFlag("0");
    // Taken before the move, which may leave screen empty.
    auto* shown = screen.get();
    timeTableReloads(state, std::move(screen), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown] { return allTalksShown(*shown); });
}
BENCHMARK(BM_ReloadThousandTalkRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
