#include "assessment/ExamReport.h"
#include "assessment/ExamViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

// The questionnaire from loading its view (the sheet read from the package, every question
// view filled and measured with the real fonts) to laid out: the 50-question creativity sheet
// against the 20-question stress sheet and the titled screen of an unknown assessment (no
// sheet), the baseline.
namespace {

class AssessmentBenchWorld {
public:
    AssessmentBenchWorld()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jobclient-assessment-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
        fnd::Sandbox::setRoot(root_);
        fnd::Bundle::setMainPath(JOBCLIENT_RESOURCES_DIR);
    }
    ~AssessmentBenchWorld()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

void BM_QuestionnaireLoad(benchmark::State& state)
{
    static AssessmentBenchWorld world;
    std::size_t questions = 0;
    for (auto _ : state) {
        auto screen = ExamViewController::create();
        screen->setExamTitle("测评");
        screen->setExamType(static_cast<int>(state.range(0)));
        auto view = screen->view();
        view->layoutIfNeeded();
        questions = screen->questionList().size();
        benchmark::DoNotOptimize(questions);
    }
    state.counters["questions"] = static_cast<double>(questions);
}
BENCHMARK(BM_QuestionnaireLoad)->Arg(9)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

// The skills page from the type-1 reply's report text to laid out (parse, scan, chapter queries,
// every paragraph measured with the real fonts), and one render of that page at scale 2.
std::string sampleSkillsReport()
{
    std::ifstream file(JOBCLIENT_SAMPLE_REPORTS);
    std::stringstream text;
    text << file.rdbuf();
    const auto reports = fnd::parseJson(text.str());
    const auto* skills = reports ? fnd::member(*reports, "1") : nullptr;
    const auto* content = skills ? fnd::member(*skills, "content") : nullptr;
    return content ? fnd::stringValue(*content) : std::string();
}

// A skills page as the root of a shown window, its view loaded; the fetch it starts is dropped,
// the page being on no navigation stack.
struct SkillsPageWorld {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SkillsExamResultViewController> page;

    SkillsPageWorld()
    {
        page = SkillsExamResultViewController::initUserId("10001", 1);
        window = ui::Window::create();
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        fnd::RunLoop::main().runUntilIdle();
    }
    // The application keeps every shown window: a world left shown would be drawn by each later
    // render.
    ~SkillsPageWorld() { window->setHidden(true); }
};

void BM_SkillsPageLayout(benchmark::State& state)
{
    static AssessmentBenchWorld world;
    const std::string report = sampleSkillsReport();
    std::size_t views = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SkillsPageWorld shown;
        state.ResumeTiming();
        shown.page->setXmlDoc(ExamReport::parse(report));
        shown.page->initRadarChartView();
        shown.window->layoutIfNeeded();
        views = shown.page->scrollView()->subviews().size();
        benchmark::DoNotOptimize(views);
    }
    state.counters["views"] = static_cast<double>(views);
}
BENCHMARK(BM_SkillsPageLayout)->Unit(benchmark::kMillisecond);

void BM_SkillsPageRender(benchmark::State& state)
{
    static AssessmentBenchWorld world;
    SkillsPageWorld shown;
    shown.page->setXmlDoc(ExamReport::parse(sampleSkillsReport()));
    shown.page->initRadarChartView();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::Screen::main().snapshot(2));
}
BENCHMARK(BM_SkillsPageRender)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
