#include "assessment/ExamViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

} // namespace
BENCHMARK_MAIN();
