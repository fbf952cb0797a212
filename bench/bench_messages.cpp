#include "bench/BenchSandbox.h"
#include "account/MessageNotifyViewController.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableView.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The system-message list: one reload and layout of its table, every row's height measured on
// its whole summary, with one page of 20 messages and with 1,000 messages loaded.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kMessagesBenchCipherKey = "1f2e3d4c5b6a79788796a5b4c3d2e1f0";

fnd::Value benchMessages(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", std::to_string(9100 + i)},
                        {"linkType", std::to_string(i % 5 + 1)},
                        {"msgTypeDesc", "系统公告"},
                        {"auditTime", "2026-11-28 09:30:00"},
                        {"summary", "校园招聘季系统升级完成，新增职位收藏同步与简历投递进度提醒功能，第" + std::to_string(i)
                                        + "条。"},
                        {"isReaded", i % 3 == 0 ? "1" : "0"}});
    return {{"total", count}, {"messages", list}};
}

class MessagesBenchEnvironment {
public:
    MessagesBenchEnvironment() : sandbox_("messages", kMessagesBenchCipherKey)
    {
        fnd::UserDefaults::standard().setObject(UserDataManager::kUserDataKey, {{"userId", "10001"}});
    }

    // Every window gets all `count` messages, so the first reply fills the list.
    void answerWith(int count) { service_.on("/msg/sysMsgList", loopback::Reply::success(benchMessages(count))); }

private:
    BenchSandbox sandbox_;
    loopback::LoopbackService& service_ = sandbox_.service();
};

MessagesBenchEnvironment& messagesEnvironment()
{
    static MessagesBenchEnvironment environment;
    return environment;
}

void reloadMessages(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    messagesEnvironment().answerWith(count);
    auto list = MessageNotifyViewController::create();
    auto* shown = list.get();
    timeTableReloads(state, std::move(list), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->msgList().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadMessages)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
