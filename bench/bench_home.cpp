#include "bench/BenchSandbox.h"
#include "home/HomeLocator.h"
#include "home/MainViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/services/LocationSimulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "store/DBUtils.h"
#include "store/SQLiteUtil.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The home screen against the loopback service answering at once: from its viewDidLoad until
// the table shows the banners and all three lists, and one full reload of that table.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

fnd::Value jobs(int count, bool nearby)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "jobId", std::to_string(880100 + i) }, { "jobName", "渝北区奶茶店兼职店员" },
                         { "entName", "蜜语茶饮（龙湖店）" }, { "address", "重庆市渝北区龙溪街道" },
                         { "updateTime", "2026-12-12 09:30:00" }, { "minSalary", "3000" }, { "maxSalary", "5000" },
                         { "jobType", "1" }, { "type", "2" }, { "distance", nearby ? "0.35" : "0" } });
    return { { "total", count }, { "jobList", list } };
}

fnd::Value banners(int count = 3)
{
    fnd::Value pages = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        pages.push_back({ { "img", "" }, { "title", "春季校园招聘季" }, { "iosLink", "xuanjianghui|" } });
    return { { "pages", pages } };
}

fnd::Value careerTalks()
{
    fnd::Value talks = fnd::Value::array();
    for (int i = 0; i < 5; ++i)
        talks.push_back({ { "id", std::to_string(660300 + i) }, { "name", "重庆云启科技2027届校园招聘宣讲会" },
                          { "cityname", "重庆" }, { "starttime", "2026-12-15 14:30:00" },
                          { "universityname", "重庆大学" } });
    return { { "campustalks", talks } };
}

class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("home", kBenchCipherKey)
    {
        using loopback::Reply;
        service_.on("/indexPage/GetList", Reply::success(banners()));
        service_.on("/job/recommand", Reply::success(jobs(4, false)));
        service_.on("/user/getlocationbycoord", Reply::success({ { "city", "重庆市" } }));
        service_.on("/campusTalk/indexList", Reply::success(careerTalks()));
        service_.on("/job/search", Reply::success(jobs(20, true)));
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/app/load", "/stream/collect" })
            service_.on(quiet, Reply::success());
        auto& database = DBUtils::sharedDBUtils();
        database.setupDB("job.db");
        database.createTable();
        database.openDB();
        fnd::UserDefaults::standard().setString("userFirstLogV3.2.0", "1");
        auto& world = svc::LocationSimulator::shared();
        world.setServicesEnabled(true);
        world.setAuthorizationStatus(svc::AuthorizationStatus::AuthorizedWhenInUse);
        world.setStandingGeocodeAnswer(svc::LocationSimulator::GeocodeAnswer {
            { svc::Placemark::withAddress("重庆市", "重庆市", "渝北区", { "中国重庆市渝北区" }) }, std::nullopt });
    }

    ~BenchEnvironment()
    {
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    void answerBanners(loopback::Reply reply) { service_.on("/indexPage/GetList", std::move(reply)); }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

std::unique_ptr<BenchEnvironment> sharedEnvironment;

BenchEnvironment& environment()
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
    return *sharedEnvironment;
}

// The home screen inside a navigation controller in a tab frame of a shown window.
struct Home {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<MainViewController> screen;
};

Home makeHome()
{
    Home home;
    HomeLocator::resetProcessOnceGuard();
    home.screen = MainViewController::create();
    home.tabs = ui::TabBarController::create();
    home.tabs->setViewControllers({ ui::NavigationController::create(home.screen), ui::ViewController::create(),
                                    ui::ViewController::create(), ui::ViewController::create() });
    home.window = ui::Window::create();
    return home;
}

// The three lists, and the banner row unless the banner reply is one the client must refuse.
bool showsEveryList(MainViewController& screen, bool withBanners)
{
    auto& table = *screen.table();
    return table.numberOfRowsInSection(1) == 5 && table.numberOfRowsInSection(2) == 6
        && table.numberOfRowsInSection(3) == 6 && (!withBanners || table.rectForRowAtIndexPath({ 0, 3 }).size.height > 0);
}

void finish(Home& home)
{
    home.screen->flowUpload().wait();
    home.screen->badgeFetch().wait();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    home = {};
    ui::Application::resetForTesting();
    fnd::RunLoop::main().reset();
}

void showEveryList(benchmark::State& state, bool withBanners)
{
    environment();
    for (auto _ : state) {
        state.PauseTiming();
        Home home = makeHome();
        state.ResumeTiming();
        home.window->setRootViewController(home.tabs);
        home.window->makeKeyAndVisible();
        svc::LocationSimulator::shared().deliverLocation({ 29.6, 106.5 });
        const bool shown = fnd::RunLoop::main().runUntil([&] { return showsEveryList(*home.screen, withBanners); }, 10);
        state.PauseTiming();
        finish(home);
        if (!shown) {
            state.SkipWithError("the lists did not all show");
            break;
        }
        state.ResumeTiming();
    }
}
void viewDidLoadToEveryList(benchmark::State& state)
{
    showEveryList(state, true);
}
BENCHMARK(viewDidLoadToEveryList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a hostile banner reply: 0 the usual three banners, 1 ten thousand of them
// (about 1 MB), 2 a reply of 20 MB (past the reply limit). Each should take about as long as 0.
void viewDidLoadToEveryListWithHostileBanners(benchmark::State& state)
{
    using loopback::Reply;
    switch (state.range(0)) {
    case 1:
        environment().answerBanners(Reply::success(banners(10000)));
        break;
    case 2: {
        fnd::Value huge = banners();
        huge["pages"][0]["title"] = std::string(20 * 1024 * 1024, 'x');
        environment().answerBanners(Reply::success(huge));
        break;
    }
    default:
        environment().answerBanners(Reply::success(banners()));
    }
    showEveryList(state, state.range(0) != 2);
    environment().answerBanners(Reply::success(banners()));
}
BENCHMARK(viewDidLoadToEveryListWithHostileBanners)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reloads the home table of a shown home screen; `forget` runs before each reload.
void reloadShownTable(benchmark::State& state, const std::function<void()>& forget)
{
    environment();
    Home home = makeHome();
    home.window->setRootViewController(home.tabs);
    home.window->makeKeyAndVisible();
    svc::LocationSimulator::shared().deliverLocation({ 29.6, 106.5 });
    if (!fnd::RunLoop::main().runUntil([&] { return showsEveryList(*home.screen, true); }, 10))
        state.SkipWithError("the lists did not all show");
    auto& table = *home.screen->table();
    for (auto _ : state) {
        if (forget)
            forget();
        table.reloadData();
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(table.visibleCells().size());
    }
    finish(home);
}

void oneFullTableReload(benchmark::State& state)
{
    reloadShownTable(state, nullptr);
}
BENCHMARK(oneFullTableReload)->Unit(benchmark::kMicrosecond);

// The same reload with the named pictures and text measurements forgotten before each, as every
// reload was before they were kept: the baseline of the reload above.
void oneFullTableReloadWithoutCaches(benchmark::State& state)
{
    reloadShownTable(state, [] {
        gfx::ImageCache::shared().clear();
        gfx::PangoTextMeasurer::forgetMeasurements();
    });
}
BENCHMARK(oneFullTableReloadWithoutCaches)->Unit(benchmark::kMicrosecond);

} // namespace

// The environment ends before the program does, while the run loop and the service can still
// wind down in order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.2);
    sharedEnvironment.reset();
    return 0;
}
