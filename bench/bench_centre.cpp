/*
 * Measures how long the personal centre takes to show a signed-in user's counts and member state,
 * next to the cost of a single counter request. One environment, made on first use and shared by
 * both benchmarks, supplies fixed replies and the stored user. The screen is built once per run;
 * each timed pass hides three views again, triggers the appearance and turns the run loop until
 * the replies have made them visible. The program's own main destroys the environment after the
 * benchmarks have finished.
 */
#include "bench/BenchSandbox.h"
#include "account/IndividualCenterViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "service/UserRequest.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The personal centre coming into view while signed in, against the loopback service answering
// at once: from the appearance until the counters, the markers (after their three blocking
// counts on a worker) and the member state are all applied. Beside it, one blocking loopback
// round trip of a counter request, the baseline of what the screen adds.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "5a4b3c2d1e0f11223344556677889900";

class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("centre", kBenchCipherKey)
    {
        using loopback::Reply;
        // A timed pass ends when the follow count, the apply marker and the member icon are all
        // visible, so changing these replies can leave that wait running to its limit of 10.
        service_.on("/column/userOperaData", Reply::success({{"attentionEnt", "3"}, {"collectionCount", "5"},
                                                             {"inviteCount", "2"}, {"remindCount", "1"}, {"ndCount", "4"}}));
        service_.on("/msg/msgCount", Reply::success({{"sysMsgCount", "2"}}));
        service_.on("/resume/unreadCount", Reply::success({{"changeCount", 3}}));
        service_.on("/job/applyChangeCount", Reply::success({{"changeCount", 1}}));
        service_.on("/personal/baseinfo/getVip", Reply::success({{"vip", 2}, {"phoneNo", "13800138000"}}));
        service_.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(); });
        UserDataManager::sharedUserDataManager();
        Common::setObjectToUserDefaultsWithKey({{"userId", "10001"}, {"showName", "李明"}, {"numberType", "1"}},
                                               UserDataManager::kUserDataKey);
    }

private:
    // Must stay declared before service_, whose initializer calls into it: members are built in
    // declaration order and destroyed in reverse.
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

// Held by pointer so that main can end the environment before static destruction begins.
std::unique_ptr<BenchEnvironment> sharedEnvironment;

void environment()
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
}

using Centre = IndividualCenterViewController;

void appearanceToRepliesApplied(benchmark::State& state)
{
    environment();
    auto window = ui::Window::create();
    auto centre = Centre::create();
    auto navigation = ui::NavigationController::create(centre);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Nothing satisfies this predicate, so the full 0.5 passes and the first appearance's replies
    // have time to arrive outside the timing.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.5);
    auto applied = [&] {
        auto marker = centre->marker(Centre::kApplyMarkerTag);
        return !centre->countLabel(Centre::kFollowCountTag)->isHidden() && marker && !marker->isHidden()
            && !centre->vipIcon()->isHidden();
    };
    for (auto _ : state) {
        state.PauseTiming();
        // If these three stayed visible from the previous pass, the predicate would hold at once
        // and the pass would measure no replies.
        centre->countLabel(Centre::kFollowCountTag)->setHidden(true);
        centre->marker(Centre::kApplyMarkerTag)->setHidden(true);
        centre->vipIcon()->setHidden(true);
        state.ResumeTiming();
        // Called directly to repeat the appearance on the same screen, without rebuilding the
        // window.
        centre->viewWillAppear(false);
        if (!fnd::RunLoop::main().runUntil(applied, 10))
            state.SkipWithError("the replies were not applied");
    }
    window.reset();
    ui::Application::resetForTesting();
}
// Wall-clock time is used because the main thread's CPU time would leave out its waiting and the
// worker's share.
BENCHMARK(appearanceToRepliesApplied)->Unit(benchmark::kMillisecond)->UseRealTime();

void counterRoundTrip(benchmark::State& state)
{
    environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserRequest::applyChangeCount("10001"));
}
BENCHMARK(counterRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Gives work still queued 0.2 to run before the environment it may depend on is destroyed.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    sharedEnvironment.reset();
    return 0;
}
