/*
 * Times reloads of the invitation table over canned replies. One environment, built on first use
 * and shared by both runs, holds the sandbox, the user entry and the replies. Each run sets its
 * record count there before it creates the screen, then passes the screen to timeTableReloads with
 * a callback for the table and one that tells whether the list has reached that count.
 */
#include "bench/BenchSandbox.h"
#include "core/UserDataManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableView.h"
#include "share/InviteViewController.h"
#include "tools/loopback/LoopbackService.h"

#include "bench/TableReloadBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The invitation records: one reload and layout of their table with one page of 20 records and
// with 1,000 records loaded.
namespace {

// A bench key of its own; the client's real key is a setting.
const char* const kInvitationsBenchCipherKey = "6a5b4c3d2e1f0f1e2d3c4b5a69788796";

// The first record has inviteType "1" and the rest "2", so 20 records give one of the first kind
// and nineteen of the second. inviteCount is the same count as text.
fnd::Value benchRecords(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "inviteType", i == 0 ? "1" : "2" },
                         { "userName", "同学" + std::to_string(i) },
                         { "createTime", "2026-11-28 09:30" } });
    return { { "inviteCode", "TOVRIS8" }, { "inviteCount", std::to_string(count) }, { "records", list } };
}

class InvitationsBenchEnvironment {
public:
    InvitationsBenchEnvironment() : sandbox_("invitations", kInvitationsBenchCipherKey)
    {
        fnd::UserDefaults::standard().setObject(UserDataManager::kUserDataKey, { { "userId", "10001" } });
        sandbox_.service().on("/join/isPhoneAccount", loopback::Reply::success({ { "status", 1 } }));
    }

    // The first window gets all `count` records.
    void answerWith(int count)
    {
        sandbox_.service().on("/inviteCode/getInviteRecords", loopback::Reply::success(benchRecords(count)));
    }

private:
    BenchSandbox sandbox_;
};

InvitationsBenchEnvironment& invitationsEnvironment()
{
    static InvitationsBenchEnvironment environment;
    return environment;
}

void reloadInvitations(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    invitationsEnvironment().answerWith(count);
    auto screen = InviteViewController::create();
    // Taken before the move empties `screen`. The callbacks hold this bare pointer, so they may
    // run just as long as the moved screen lives.
    auto* shown = screen.get();
    timeTableReloads(state, std::move(screen), [shown]() -> ui::TableView& { return *shown->table(); },
                     [shown, count] { return shown->inviteList().size() == static_cast<std::size_t>(count); });
}
BENCHMARK(reloadInvitations)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
