#include "bench/BenchSandbox.h"
#include "account/UserLoginViewController.h"
#include "core/BaseViewController.h"
#include "core/UserDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "service/UserRequest.h"
#include "tools/loopback/LoopbackService.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The password sign-in as a person meets it, against the loopback service answering at once:
// from the tap on "登录" until the opener is on top again (the sign-in, the record, the three
// resume lists and the avatar, then the pop). Beside it, one blocking loopback round trip of
// the same sign-in request, the baseline of what the screen adds.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kBenchCipherKey = "5a4b3c2d1e0f11223344556677889900";

class BenchEnvironment {
public:
    BenchEnvironment()
        : sandbox_("sign-in", kBenchCipherKey)
    {
        using loopback::Reply;
        service_.on("/user/login", Reply::success({ { "userId", 10001 }, { "firstLogin", "0" } }));
        service_.on("/join/getBaseInfo", Reply::success({ { "userId", "10001" }, { "showName", "李明" },
                                                          { "numberType", "1" }, { "skin", "1" }, { "imgUrl", "" } }));
        service_.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(fnd::Value::array()); });
        UserDataManager::sharedUserDataManager();
    }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

std::unique_ptr<BenchEnvironment> sharedEnvironment;

void environment()
{
    if (!sharedEnvironment)
        sharedEnvironment = std::make_unique<BenchEnvironment>();
}

void loginTapToOpener(benchmark::State& state)
{
    environment();
    for (auto _ : state) {
        state.PauseTiming();
        UserDataManager::sharedUserDataManager()->logout();
        auto window = ui::Window::create();
        auto opener = BaseViewController::create();
        auto navigation = ui::NavigationController::create(opener);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        auto login = UserLoginViewController::create();
        login->setDelegate(opener);
        navigation->pushViewController(login, false);
        fnd::RunLoop::main().runUntilIdle();
        login->userField()->setText("13800138000");
        login->passwordField()->setText("demo2015");
        auto button = ui::ViewQuery::findByText(*login->view(), "登录");
        state.ResumeTiming();
        ui::Driver::tap(*button);
        const bool back = fnd::RunLoop::main().runUntil([&] { return navigation->topViewController() == opener; }, 10);
        state.PauseTiming();
        if (!back)
            state.SkipWithError("the opener did not come back");
        login.reset();
        window.reset();
        ui::Application::resetForTesting();
        state.ResumeTiming();
    }
}
BENCHMARK(loginTapToOpener)->Unit(benchmark::kMillisecond)->UseRealTime();

void signInRoundTrip(benchmark::State& state)
{
    environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(UserRequest::userLoginWithUserNamePassword("13800138000", "demo2015"));
}
BENCHMARK(signInRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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
