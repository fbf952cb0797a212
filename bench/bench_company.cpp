/*
 * Measures table reloads on two company screens and the row height calculation for news items,
 * each at a small and a large size. For the reloads, a shared environment is given a reply of the
 * wanted size, then the screen is created and handed to the common reload timer with two
 * callbacks: one finds the table, the other tells when the list has reached that size. The reply
 * has to be set before the screen is handed over, or the list could fill with the previous run's
 * count. The height benchmark needs neither service nor screen and works on items built in memory.
 */
#include "bench/BenchSandbox.h"
#include "company/BookEntViewController.h"
#include "company/EntDynamicViewController.h"
#include "company/EntJobListViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

// The company screens: one reload and layout of a company's article list holding one page (10)
// and 1,000 rows, of the follow screen holding 20 and 1,000 companies, and the row heights of
// one page and of 1,000 followed-company news items.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The rows differ only in their id and view count, so a larger count adds more rows of the same
// text rather than longer ones.
fnd::Value articles(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"articleId", std::to_string(5100 + i)}, {"title", "走进星河：一天的研发生活"},
                        {"content", "记录团队的日常、成长与故事，带你了解真实的工作环境。"}, {"picUrl", ""},
                        {"viewCnt", std::to_string(i)}});
    return {{"entArticles", list}};
}

std::vector<fnd::Value> news(int count)
{
    std::vector<fnd::Value> items;
    for (int i = 0; i < count; ++i) {
        // Even items are articles and odd ones are jobs. As i is even here, i % 4 gives either 0
        // or 2 pictures: of ten items, 0, 4 and 8 have none, 2 and 6 have two, and the other five
        // are jobs.
        if (i % 2 == 0) {
            fnd::Value images = fnd::Value::array();
            for (int p = 0; p < i % 4; ++p)
                images.push_back("/images/article-1.png");
            items.push_back({{"messageType", "1"}, {"name", "星河科技"},
                             {"entArticleMsg", {{"title", "技术分享会：云原生实践与团队的成长故事"},
                                                {"desc", "我们在成长，也在等你。\n欢迎加入星河科技，一起探索星辰大海。"},
                                                {"imgs", images}}}});
        } else {
            items.push_back({{"messageType", "2"}, {"name", "星河科技"},
                             {"jobMsg", {{"name", "Java开发工程师"},
                                         {"desc", "负责核心业务系统的设计与开发；参与需求评审与技术方案讨论。"}}}});
        }
    }
    return items;
}

class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("company", kBenchCipherKey)
    {
    }

    // Set again by each run, because the environment outlives a run while the count changes from
    // 10 to 1,000.
    void answerWith(int count) { service_.on("/ent/articleList", loopback::Reply::success(articles(count))); }
    void answerCompanies(int count)
    {
        fnd::Value companies = fnd::Value::array();
        // The num values grow from six digits to seven within the large list: company 142 has
        // 999994 and company 143 has 1000001. Every third company has hasSub set, which makes 7 of
        // 20.
        for (int i = 0; i < count; ++i)
            companies.push_back({{"entId", std::to_string(i)}, {"entName", "星河科技有限公司"}, {"entHeadImage", ""},
                                 {"descText", "校园招聘进行中，欢迎关注"}, {"num", std::to_string(999000 + i * 7)},
                                 {"hasSub", i % 3 == 0 ? "1" : "0"}});
        service_.on("/ent/famousList", loopback::Reply::success({{"total", count}, {"famousEnts", companies}}));
        service_.on("/column/userCanAdd", loopback::Reply::success({{"canAdds", fnd::Value::array()}}));
    }

private:
    BenchSandbox sandbox_;
    // Borrowed from sandbox_, which has to be declared first so that it exists when this reference
    // is bound and outlives it.
    loopback::LoopbackService& service_ = sandbox_.service();
};

std::unique_ptr<BenchEnvironment> sharedEnvironment;

BenchEnvironment& environment()
{
    // Made on first use, so a run filtered to the row heights alone starts no service.
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
    return *sharedEnvironment;
}

void reloadArticleList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment().answerWith(count);
    auto list = EntJobListViewController::create();
    // The type and company id are set while the list is still held here, before the reload timer
    // receives it.
    list->setType(0);
    list->setEntID("41");
    // The callbacks use this raw pointer because list gives up its ownership in the same call; it
    // is valid only while the screen is alive.
    auto* shown = list.get();
    timeTableReloads(state, std::move(list), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadArticleList)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The follow screen's table with one page of 20 companies and with 1,000 (one reply holding them).
void reloadFollowScreen(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    environment().answerCompanies(count);
    auto follow = BookEntViewController::create();
    // Also fetched before the move, for the two callbacks below.
    auto* shown = follow.get();
    timeTableReloads(state, std::move(follow), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->list().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadFollowScreen)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void newsRowHeights(benchmark::State& state)
{
    // Built outside the loop, so the timing covers the height calculation and not the making of
    // the items.
    const auto items = news(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double total = 0;
        // One iteration measures the whole set, so the time for 1,000 items has to be divided by
        // 100 to compare it with the time for 10. Summing the heights puts each result to use.
        for (const auto& item : items)
            total += EntDynamicViewController::heightForItem(item);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(newsRowHeights)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

// The environment ends before the program does, while the run loop and the service can still
// wind down in order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program here, before an environment has been created.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    // Does nothing if no benchmark that ran had asked for the environment, as the pointer is then
    // still null.
    sharedEnvironment.reset();
    return 0;
}
