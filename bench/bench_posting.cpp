/*
 * Times two job screens against one loopback service that both benchmarks share and that the first
 * one to run creates. The detail benchmark builds a fresh window and posting screen in each
 * iteration, lets the push settle while the timer is paused, and then times handing the reply
 * straight to the screen. The records benchmark sets the service's answers first and passes its
 * controller to the shared table reload helper. The main function runs the benchmarks, lets the
 * run loop finish, and only then destroys the environment.
 */
#include "bench/BenchSandbox.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The posting screen from the "/job/detail" reply to both pages built, for descriptions of
// state.range(0) characters (the requests the pages send then are answered by the loopback
// service and drained outside the timing).
// The application records: the first screen of rows drawn (a reload and layout; rows are made
// afresh, never reused) with 20 and with 1,000 records loaded.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d";

// Counts characters, not bytes, by reading each UTF-8 lead byte for the length of its sequence, so
// a cut never splits a character. The pattern has 25 characters of 3 bytes each, so 100 characters
// are four rounds and 300 bytes. A count of zero or less gives an empty string.
std::string description(int characters)
{
    const std::string pattern = "负责后台服务的开发与维护，编写单元测试与接口文档。";
    std::string text;
    int count = 0;
    while (count < characters) {
        for (std::size_t i = 0; i < pattern.size() && count < characters;) {
            const auto lead = static_cast<unsigned char>(pattern[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            text += pattern.substr(i, length);
            i += length;
            ++count;
        }
    }
    return text;
}

fnd::Value posting(int characters)
{
    return { { "jobId", "880100" }, { "jobType", "1" }, { "jobName", "Java开发实习生" }, { "isDoubleChoose", "0" },
             { "updateTime", "2026-12-12 08:00:00" }, { "isValid", "1" }, { "auditStatus", "1" },
             { "minSalary", "6000" }, { "maxSalary", "8000" }, { "entId", "3308" },
             { "entName", "重庆云启科技有限公司" }, { "entLocationFullName", "重庆市渝北区" }, { "jobNum", "5" },
             { "entContactpPerson", "李老师" }, { "showContactFlag", "1" }, { "phoneNo", "023-6866 1234" },
             { "locationDetail", "重庆市渝北区金开大道68号云启大厦12楼" }, { "descjob", description(characters) },
             { "otherJobNum", "3" }, { "industryType", "9" }, { "entType", "2" }, { "entScale", "3" },
             { "entDesc", "重庆云启科技有限公司成立于2012年，专注于企业云服务与数据平台建设。" } };
}

// The sandbox must stay declared before the service reference, because members are initialized in
// that order and the reference is taken from the sandbox. The canned replies are registered before
// a screen can ask for them.
class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("posting", kBenchCipherKey)
    {
        using loopback::Reply;
        service_.on("/job/similarJob", Reply::success({ { "total", 0 } }));
        service_.on("/job/relatedTrain", Reply::success({ { "total", 0 } }));
        service_.on("/newresume/hasapplied", Reply::success());
    }

    // Signs a gold member in whose records list answers `count` records.
    void answerRecordsWith(int count)
    {
        // Ids run upwards while type and state cycle, so the rows differ: record 5 gets jobId
        // 880605, jobType 3 and applyState 1.
        fnd::Value records = fnd::Value::array();
        for (int i = 0; i < count; ++i)
            records.push_back({ { "applyTime", "2026-11-28" },
                                { "jobInfo",
                                  { { "jobId", std::to_string(880600 + i) }, { "jobType", std::to_string(1 + i % 3) },
                                    { "jobName", "前端开发实习生" }, { "entName", "重庆云启科技有限公司" },
                                    { "address", "重庆" }, { "applyState", std::to_string(i % 4) } } } });
        service_.on("/newresume/candidateList", loopback::Reply::success({ { "applyList", records } }));
        service_.on("/personal/baseinfo/getVip", loopback::Reply::success({ { "vip", 2 } }));
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", "1001" } });
    }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

// Built on first use, so either benchmark can run alone under a filter, and released by main
// rather than during static destruction.
std::unique_ptr<BenchEnvironment> sharedEnvironment;

// Lets what a push started finish, untimed: the workers' exchanges with the loopback service,
// then a second of timers on the virtual clock, which takes no real time.
void settle()
{
    // The workers are drained first, so that timers their replies may have set are already there
    // when the clock advances.
    fnd::DispatchQueue::drainWorkers(5);
    fnd::RunLoop::main().advance(1);
}

void detailReplyToBothPages(benchmark::State& state)
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
    // Built once, outside the loop, so that making the long description is not part of the timing.
    const fnd::Value data = posting(static_cast<int>(state.range(0)));
    fnd::Clock::install(std::make_shared<fnd::VirtualClock>());
    for (auto _ : state) {
        state.PauseTiming();
        auto window = ui::Window::create();
        auto screen = PartTimeViewController::create();
        screen->setJobID("880100");
        window->setRootViewController(ui::NavigationController::create(ui::ViewController::create()));
        window->makeKeyAndVisible();
        std::static_pointer_cast<ui::NavigationController>(window->rootViewController())->pushViewController(screen, false);
        // Finishes the work the push itself started, so that the timed part begins with the reply
        // and not with leftovers.
        settle();
        state.ResumeTiming();
        screen->handleDetail(data);
        benchmark::DoNotOptimize(screen->entScroll()->contentSize());
        state.PauseTiming();
        if (!screen->jobScroll() || !screen->entScroll())
            state.SkipWithError("the pages were not built");
        settle();
        // Screen, window, application state and run loop are cleared in each iteration, so the
        // next one starts without the last one's views or timers.
        screen.reset();
        window.reset();
        ui::Application::resetForTesting();
        fnd::RunLoop::main().reset();
        state.ResumeTiming();
    }
    fnd::Clock::install(nullptr);
}
BENCHMARK(detailReplyToBothPages)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void drawRecordsFirstScreen(benchmark::State& state)
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
    const auto count = static_cast<std::size_t>(state.range(0));
    // The answers must be in place before the controller is made and loads its list.
    sharedEnvironment->answerRecordsWith(static_cast<int>(count));
    auto records = DeliverRecordViewController::create();
    // The owning pointer is moved away in the next call, so the lambdas keep a plain pointer,
    // valid only while the helper holds the controller.
    auto* shown = records.get();
    timeTableReloads(state, std::move(records), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == count; });
}
BENCHMARK(drawRecordsFirstScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The condition is never true, so the loop runs for its full 0.2 seconds and late work can end
    // while the environment still exists.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    sharedEnvironment.reset();
    return 0;
}
