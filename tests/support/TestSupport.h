#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class VirtualClock;
}
namespace gfx {
class Image;
}

// The harness every test program links. Around each test it lays a fresh temporary sandbox
// and application package, a fresh standard user-defaults store and a virtual clock, and
// afterwards empties the main run loop and the notification centre.
namespace testing_support {

// The current test's own temporary folder (the sandbox root and the package lie inside it).
std::filesystem::path tempDir();
std::filesystem::path sandboxRoot();
std::filesystem::path packageDir();

// The virtual clock of the current test; null after useSystemClock().
fnd::VirtualClock* virtualClock();
// For tests that need real time (threads, sockets with real time-outs).
void useSystemClock();

void runUntilIdle();
// Moves the virtual clock, firing timers and delayed work in time order.
void advance(double seconds);
// Runs the main loop until `condition` holds; true when it held. It gives up once nothing is
// under way (no worker item, exchange or posted task) and no timer within `clockSeconds` of the
// virtual clock is left to fire: so a check that something did not happen waits until the
// replies were handled, not for a fixed time. While work is under way the clock moves on in
// step with real time (`clockSeconds` over `realTimeoutSeconds`), as animations run while a
// reply is awaited; once everything rests it jumps to the next timer. Real time never ends a
// wait on work under way, however slow the machine, except as a last guard of minutes.
bool waitFor(const std::function<bool()>& condition, double clockSeconds, double realTimeoutSeconds = 10);
// Runs the main loop until `condition` holds; true when it held. It waits through the whole of
// `realTimeoutSeconds` of real time, and longer while work is under way (as waitFor): what it
// waits for may come off the main thread and tell the loop nothing (a process ending, reaped by a
// thread of its own). While work is under way the clock stands still; once everything rests it
// jumps from timer to timer, as far as `realTimeoutSeconds` on, and then the wait rests, looking
// at the condition again at short intervals and at once when a task is posted.
bool runUntil(const std::function<bool()>& condition, double realTimeoutSeconds = 5);
// Runs the application until nothing is under way and no timer within `clockSeconds` is left:
// every reply in flight has been handled. For checks that something did not happen (runUntil
// with a condition that never holds waits out its time).
void runUntilQuiet(double clockSeconds = 1);
// The same, ending at once, with true, when `seen` holds (it is looked at on every turn): what
// the check is to show did not happen, seen as soon as it did.
bool runUntilQuiet(double clockSeconds, const std::function<bool()>& seen);
// The test program's children now, its threads' together, by pid.
std::vector<int> childProcesses();
// What a thread has run, and what it waited in line for a processor it was ready to run on, as
// the kernel counts them (its schedstat); zero where the kernel keeps no such count. The first
// thread of process `pid` (readable until it is reaped), or the calling thread where `pid` is 0.
struct ThreadTimes {
    std::chrono::nanoseconds ran{};
    std::chrono::nanoseconds inLine{};
};
ThreadTimes threadTimes(int pid = 0);
// Work the test itself holds back on purpose (a handler or a worker waiting for the test's
// release): no wait can see it through, so while a hold lives, waits on work under way end at
// their real timeout again, as a wait for what the screen does meanwhile. Any thread.
class WorkHold {
public:
    WorkHold();
    ~WorkHold();
    WorkHold(const WorkHold&) = delete;
    WorkHold& operator=(const WorkHold&) = delete;
};

// Writes the picture as PNG file `name` in the folder JOBCLIENT_SCREENSHOT_DIR names, for a
// person to look at; nothing when the variable is not set.
void keepPicture(const gfx::Image& picture, const std::string& name);

} // namespace testing_support
