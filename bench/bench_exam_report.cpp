#include "assessment/ExamReport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>

// A report from the service's text to the entries a report screen lays out: the encoding rewrite
// and the parse, then the chapter query, for the type-1 sample report (the baseline) and for a
// report of 1 MB, the same chapters repeated.
namespace {

const std::string& sampleReport()
{
    static const std::string text = [] {
        const auto file = fnd::FileManager::defaultManager().textContents(JOBCLIENT_SAMPLE_REPORTS);
        const auto table = file ? fnd::parseJson(*file) : std::nullopt;
        return table ? fnd::stringValue((*table)["1"]["content"]) : std::string();
    }();
    return text;
}

const std::string& largeReport()
{
    static const std::string text = [] {
        const auto& sample = sampleReport();
        const auto open = sample.find("<charpter");
        const auto close = sample.rfind("</report>");
        const auto chapters = sample.substr(open, close - open);
        std::string report = sample.substr(0, open);
        while (report.size() < (1u << 20))
            report += chapters;
        return report + "</report>\n";
    }();
    return text;
}

const std::string& reportFor(int which) { return which == 0 ? sampleReport() : largeReport(); }

void BM_ReportParse(benchmark::State& state)
{
    const auto& text = reportFor(static_cast<int>(state.range(0)));
    if (text.empty()) {
        state.SkipWithError("no sample report");
        return;
    }
    for (auto _ : state) {
        auto document = ExamReport::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReportChapterQuery(benchmark::State& state)
{
    const auto document = ExamReport::parse(reportFor(static_cast<int>(state.range(0))));
    if (!document) {
        state.SkipWithError("no sample report");
        return;
    }
    std::size_t entries = 0;
    for (auto _ : state) {
        auto paragraphs = ExamReport::chapterEntries(document.get(), "3", false);
        auto groups = ExamReport::chapterEntries(document.get(), "6", true);
        entries = paragraphs.size() + groups.size();
        benchmark::DoNotOptimize(paragraphs);
        benchmark::DoNotOptimize(groups);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

} // namespace

// 0: the type-1 sample; 1: a report of 1 MB.
BENCHMARK(BM_ReportParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportChapterQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
