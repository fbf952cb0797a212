/*
 * Times the resume screens and their data paths against a sandbox and loopback service that are
 * created once and shared by the benchmarks. The screen benchmarks first put their data in place,
 * either as replies of the service or as lists in the user defaults, then show the controller in a
 * real window and drive the main run loop until it settles. The timed loops then repeat a tap, a
 * reload, an opening or a rebuild, ending in a forced layout so that the row work is counted. The
 * picture benchmark needs no window and calls the certificate screen's static function directly.
 */
#include "bench/BenchSandbox.h"
#include "core/BaseViewController.h"
#include "core/UserDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "core/Common.h"
#include "resume/AddTeacViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/MyPageViewController.h"
#include "resume/PracticeViewController.h"
#include "resume/TeachViewController.h"
#include "service/MiscRequest.h"
#include "tools/loopback/LoopbackService.h"
#include "views/SelectViewController.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The education editor's major row, against a loopback service answering at once with 1,000
// majors: from the tap on the row until the choice list is on top with its rows laid out.
// Beside it, one blocking fetch of the same list, the baseline of what the screen adds.
namespace {

const char* const kBenchCipherKey = "5a4b3c2d1e0f11223344556677889900";

// Codes are padded with zeros to six digits: entry 0 gets "010000" and entry 999 gets "010999",
// which fits the 16-byte buffer with its terminator.
fnd::Value majors(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%06d", 10000 + i);
        list.push_back({ { "majorId", code }, { "majorName", "专业" + std::to_string(i) } });
    }
    return list;
}

// The sandbox is declared first because the service reference is taken from it. Both are ready
// before the constructor body runs, so the shared user data manager is first touched here with the
// sandbox already in place.
class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("resume", kBenchCipherKey)
    {
        service_.on("/dict/major/list", loopback::Reply::success(majors(1000)));
        // The result is dropped on purpose: the call only makes sure that the shared manager
        // exists before a benchmark starts.
        UserDataManager::sharedUserDataManager();
    }

    loopback::LoopbackService& service() { return service_; }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

std::unique_ptr<BenchEnvironment> sharedEnvironment;

// Each benchmark that needs the sandbox calls this first, so any of them can run alone under a
// filter. Later calls do nothing.
void environment()
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
}

void majorRowTapToChoiceList(benchmark::State& state)
{
    environment();
    for (auto _ : state) {
        // The window, the navigation stack and the editor are new in each iteration, so the tap
        // always meets an editor whose choice list has not been opened.
        state.PauseTiming();
        auto window = ui::Window::create();
        auto list = BaseViewController::create();
        auto navigation = ui::NavigationController::create(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto editor = AddTeacViewController::create();
        editor->loadData();
        navigation->pushViewController(editor, false);
        // Lets the push and the editor's own loading finish before the timer starts.
        fnd::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
        ui::ControllerDriver::tapRow(*editor->tableView(), { 0, AddTeacViewController::MajorRow });
        std::shared_ptr<SelectViewController> choices;
        // The list arrives through the run loop, so the loop is driven until the top controller is
        // the choice list and has a table. The cast gives null while the editor is still on top,
        // which keeps the condition false. After 10 seconds the wait gives up.
        const bool shown = fnd::RunLoop::main().runUntil(
            [&] {
                choices = std::dynamic_pointer_cast<SelectViewController>(navigation->topViewController());
                return choices && choices->tableView();
            },
            10);
        // Layout belongs to the timed part, since the measurement ends with rows laid out and not
        // merely with the list pushed.
        if (shown)
            choices->tableView()->layoutIfNeeded();
        state.PauseTiming();
        // The test of the flag comes first because after a timeout the choices pointer may be null
        // and must not be followed.
        if (!shown || choices->menuList().size() != 1000)
            state.SkipWithError("the choice list of 1,000 majors did not show");
        choices.reset();
        editor.reset();
        window.reset();
        ui::Application::resetForTesting();
        state.ResumeTiming();
    }
}
// Real time is used because much of the wait is spent on the exchange with the service, which the
// CPU time of this thread would not show.
BENCHMARK(majorRowTapToChoiceList)->Unit(benchmark::kMillisecond)->UseRealTime();

void majorListRoundTrip(benchmark::State& state)
{
    environment();
    // The call blocks until the list is there, so no run loop is needed and no view is involved.
    for (auto _ : state)
        benchmark::DoNotOptimize(MiscRequest::getMajorList());
}
BENCHMARK(majorListRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The practice list's reload (rebuild from the cache and table reload) with 1,000 stored
// entries, beside the same with 10.
void practiceListReload(benchmark::State& state)
{
    environment();
    // The type cycles from 1 to 5, so entry 7 has type 3 and the rows cover each of those types.
    fnd::Value entries = fnd::Value::array();
    for (int i = 0; i < state.range(0); ++i)
        entries.push_back({ { "practiceId", std::to_string(i) }, { "type", std::to_string(1 + i % 5) },
                            { "name", "校学生会" }, { "duty", "宣传部部长" }, { "startTime", "2013-09-01" },
                            { "endTime", "2014-06-30" }, { "workContent", "负责校园活动的宣传策划。" } });
    // Stored before the controller is made, so that its first load already finds the entries, and
    // each run replaces the list that the run before it left.
    Common::setObjectToUserDefaultsWithKey(entries, "QoUserExpData");
    auto window = ui::Window::create();
    auto practice = PracticeViewController::create();
    auto navigation = ui::NavigationController::create(practice);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The first showing is settled outside the loop, which leaves only repeated reloads to be
    // timed.
    fnd::RunLoop::main().runUntilIdle();
    for (auto _ : state) {
        practice->reload();
        // Forces the layout now; otherwise it could wait for a later turn of the run loop and
        // escape the timing.
        practice->tableView()->layoutIfNeeded();
    }
    window.reset();
    ui::Application::resetForTesting();
}
BENCHMARK(practiceListReload)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The cached education list, as the service's list of that many entries leaves it.
void storeEducationEntries(std::int64_t count)
{
    // Writes the whole list under one key, so a benchmark's own count replaces whatever an earlier
    // one stored there.
    fnd::Value entries = fnd::Value::array();
    for (std::int64_t i = 0; i < count; ++i)
        entries.push_back({ { "eduId", std::to_string(i) }, { "universityName", "北京理工大学" },
                            { "graduateName", "本科" }, { "majorName", "计算机科学与技术" },
                            { "enrolDate", "2012-09-01" }, { "graduateDate", "2016-07-01" } });
    Common::setObjectToUserDefaultsWithKey(entries, "QoUserEduData");
}

// The education list's reload (rebuild from the cache and table reload) with 1,000 stored
// entries, beside the same with 10.
void teachListReload(benchmark::State& state)
{
    environment();
    // The entries have to be in the cache before the controller below is shown, since its reload
    // rebuilds from there.
    storeEducationEntries(state.range(0));
    auto window = ui::Window::create();
    auto education = TeachViewController::create();
    auto navigation = ui::NavigationController::create(education);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    fnd::RunLoop::main().runUntilIdle();
    for (auto _ : state) {
        education->reload();
        education->tableView()->layoutIfNeeded();
    }
    window.reset();
    ui::Application::resetForTesting();
}
BENCHMARK(teachListReload)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Opening the education list on 10,000 stored entries, as a person does from the overview:
// the screen made, pushed, laid out and shown (its rows read from the cache on the way).
void teachListOpen(benchmark::State& state)
{
    environment();
    storeEducationEntries(state.range(0));
    auto window = ui::Window::create();
    // A plain controller sits at the root, so the education screen can be popped again and each
    // iteration pushes onto a stack of the same depth.
    auto navigation = ui::NavigationController::create(ui::ViewController::create());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    fnd::RunLoop::main().runUntilIdle();
    for (auto _ : state) {
        auto education = TeachViewController::create();
        navigation->pushViewController(education, false);
        fnd::RunLoop::main().runUntilIdle();
        education->tableView()->layoutIfNeeded();
        // The controller's list holds one item more than the stored entries, so 10,000 entries
        // must give 10,001. Another size means the opening was not fully measured, and the run is
        // stopped with an error.
        if (education->teachList().size() != static_cast<std::size_t>(state.range(0)) + 1) {
            state.SkipWithError("the list did not show every entry");
            break;
        }
        state.PauseTiming();
        // Popping and releasing the screen happens while the timer is paused, so that taking down
        // the old screen is not counted as part of opening the next.
        navigation->popViewController(false);
        fnd::RunLoop::main().runUntilIdle();
        education.reset();
        state.ResumeTiming();
    }
    window.reset();
    ui::Application::resetForTesting();
}
BENCHMARK(teachListOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

// The resume overview's rebuild of its four sections from the cache and its table reload,
// with 1,000 entries in each list, beside the same with 10. The lists arrive through the
// overview's own check and reload against the loopback service.
void overviewRebuildAndReload(benchmark::State& state)
{
    environment();
    // Taken after the environment call, since the shared pointer is null before it.
    auto& service = sharedEnvironment->service();
    fnd::Value education = fnd::Value::array();
    fnd::Value practice = fnd::Value::array();
    fnd::Value work = fnd::Value::array();
    for (int i = 0; i < state.range(0); ++i) {
        const auto id = std::to_string(i);
        education.push_back({ { "eduId", id }, { "universityName", "北京理工大学" }, { "graduateName", "本科" },
                              { "majorName", "计算机科学与技术" }, { "enrolDate", "2012-09" },
                              { "graduateDate", "2016-07" } });
        practice.push_back({ { "practiceId", id }, { "type", std::to_string(1 + i % 5) }, { "name", "校学生会" },
                             { "duty", "宣传部部长" }, { "startTime", "2013-09-01" }, { "endTime", "2014-06-30" } });
        work.push_back({ { "workId", id }, { "entName", "北京星辰网络科技有限公司" }, { "position", "开发" },
                         { "industryCode", "3" }, { "startDate", "2015-07-01" }, { "endDate", "2015-09-30" } });
    }
    const fnd::Value user = { { "userId", "7" }, { "realName", "李明" }, { "gender", "1" }, { "cityCode", "1100000000" },
                              { "jobType", "1" } };
    // The reply shapes differ: the practice entries are wrapped in an object under "list", while
    // the education and work entries are sent as bare arrays.
    service.on("/resume/existcheck", loopback::Reply::success({ { "isExist", "1" } }));
    service.on("/join/getBaseInfo", loopback::Reply::success(user));
    service.on("/resume/edu/list", loopback::Reply::success(education));
    service.on("/resume/practice/list", loopback::Reply::success({ { "list", practice } }));
    service.on("/resume/work/list", loopback::Reply::success(work));
    // The user is stored before the overview is created, with the same values as the service's
    // base information reply.
    Common::setObjectToUserDefaultsWithKey(user, UserDataManager::kUserDataKey);

    auto window = ui::Window::create();
    auto overview = MyPageViewController::create();
    window->setRootViewController(ui::NavigationController::create(overview));
    window->makeKeyAndVisible();
    // Waits up to 20 seconds for a visible table, no progress display and as many work entries as
    // were served. The education and practice counts are not part of the condition.
    const bool shown = fnd::RunLoop::main().runUntil(
        [&] {
            return overview->tableView() && !overview->tableView()->isHidden() && !overview->HUD()->isShowing()
                && overview->workArray().size() == static_cast<std::size_t>(state.range(0));
        },
        20);
    // An error reported before the loop makes the benchmark library run it zero times, so an
    // overview that is not ready is never timed.
    if (!shown)
        state.SkipWithError("the overview did not show its sections");
    for (auto _ : state) {
        // Each call rebuilds one section's data, and all four come before the table reload so that
        // it draws from a consistent set.
        overview->getBasicInfo();
        overview->getEduInfo();
        overview->getExpInfo();
        overview->getWorkInfo();
        overview->tableView()->reloadData();
        overview->tableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(overview->tableView()->visibleCells().size());
    }
    // Gives work that is still queued a short time to run while the window and the overview exist,
    // before both are released.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    window.reset();
    overview.reset();
    ui::Application::resetForTesting();
}
BENCHMARK(overviewRebuildAndReload)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A picked certificate picture kept for the upload: scaled down to the 320 × 568 view, encoded
// as PNG, stored in the defaults and written to its file. A 3000 × 4000 photo beside one that
// already fits (no scaling), the baseline.
gfx::Image photoLikePicture(int width, int height)
{
    // The picture is a colour gradient with noise from a fixed start value, so each run gets the
    // same pixels. The noise keeps neighbouring pixels from being equal, which gives the PNG
    // encoder real work, as a photo would.
    gfx::Image::Pixels pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t noise = 2166136261u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Takes five bits, so the grain is between 0 and 31.
            const std::uint32_t grain = (noise >> 24) & 0x1f;
            // The mask keeps the sum within eight bits by wrapping, not clamping: at x = 2999 of
            // 3000 the gradient gives 254, and with a grain of 31 the sum 285 becomes 29. Blue
            // peaks below 256 and does not wrap.
            const std::uint32_t red = (x * 255 / width + grain) & 0xff;
            const std::uint32_t green = (y * 255 / height + grain) & 0xff;
            const std::uint32_t blue = ((x + y) * 127 / (width + height) + 96 + grain) & 0xff;
            // Pixels are stored row by row, with a fully opaque alpha in the top byte, then red,
            // green and blue.
            pixels[static_cast<std::size_t>(y) * width + x] = 0xff000000u | red << 16 | green << 8 | blue;
        }
    }
    return gfx::Image::fromPixels(width, height, std::move(pixels));
}

void certificatePictureKept(benchmark::State& state)
{
    environment();
    // Made once before the loop, because filling 12 million pixels would otherwise swamp the
    // timing.
    const gfx::Image picked = photoLikePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto kept = CCertificateViewController::keepPendingPicture(CCertificateViewController::kPendingPictureName,
                                                                   picked, { 320, 568 });
        if (!kept)
            state.SkipWithError("the picture was not kept");
        benchmark::DoNotOptimize(kept);
    }
}
// Both sizes have nearly the same 3:4 shape: a 3000 × 4000 photo brought to a width of 320 is
// about 426 high, the size of the baseline picture.
BENCHMARK(certificatePictureKept)->Args({ 320, 426 })->Args({ 3000, 4000 })->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs the loop for the full 0.2 seconds, since the condition never holds, and the environment
    // is destroyed only afterwards.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    sharedEnvironment.reset();
    return 0;
}
