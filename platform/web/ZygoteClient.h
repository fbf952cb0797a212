#pragma once

#include "platform/web/PageProcess.h"
#include "platform/web/ProcessWaiter.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace web {

// The page program prepared once (its shared libraries loaded and relocated, fontconfig read, its
// faces opened) and forked for each page process, which shares what was prepared and starts in a
// fraction of a start's work. The processes it forks are the client's own children (copyProcess),
// kept, limited, read and killed as a started one is. It reads nothing but the client's requests
// and never holds a page. Main thread; nothing there waits on the zygote but prepare(), which
// tests and benchmarks ask for.
class ZygoteClient {
public:
    static ZygoteClient& shared();

    // Asks the zygote of `program` for a page process with these descriptors (copied into the
    // request: the caller keeps its own). `onForked` is told once, on the main thread at a later
    // turn, the pid of a new child of the client's and the pidfd that holds it; or -1 when none
    // came (no answer within kAnswerWait, a refusal, an answer naming itself, a process the client
    // holds already or a stranger: the zygote is then given up). False when it was not asked (it
    // is still preparing, cannot serve, or has a request unanswered): the caller starts the
    // program itself. The first call for a program starts its zygote.
    bool askFork(const std::string& program, int channel, const std::optional<PageProcess::Frame>& frame,
        std::function<void(pid_t pid, int pidfd)> onForked);

    // Starts the zygote of `program` unless one serves it, and waits at most `bound` until it is
    // prepared. False when it is not by then, or cannot serve. One started ahead and still
    // preparing is started again at the usual priority: a page is waiting for it.
    bool prepare(const std::string& program, std::chrono::milliseconds bound);

    // Starts the zygote of `program` unless one serves it, preparing at the lowest priority, for
    // pages not yet asked for. False when it cannot serve.
    bool prepareAhead(const std::string& program);

    // The scale at which the zygote serving now drew ahead the glyphs of every process it forks
    // (what a spare would draw); 0 when it drew none.
    double drewAheadAt() const { return drewAheadAt_; }

    // Whether one was started for `program` and is still preparing.
    bool preparing(const std::string& program);

    // Whether a request asked of it is unanswered; an answer come meanwhile is taken first.
    bool forking();

    // The zygote is started from `program` rather than from the page program: a test's stand-in
    // plays it. Empty: the page program. The zygote running is ended.
    void setProgram(const std::string& program);

    // Called on the main thread once the zygote started last is prepared.
    std::function<void()> onPrepared;

    // A process it forked said it is ready; or was ended never having started. A copy that
    // starts ends the zygote's failures in a row; one that never starts is one of them.
    void copyStarted();
    void copyNeverStarted();

    // Failures in a row (it ended, did not answer within kAnswerWait, a copy never started) that
    // give the zygote up for the run; before that each is started again at the next need.
    static constexpr int kFailuresToGiveUp = 2;
    // Or failures among its latest requests (each told by its copy's start or by a failure), a
    // copy that starts between them notwithstanding: a zygote that fails every other request is
    // not started again at every page.
    static constexpr int kRecentFailuresToGiveUp = 3;
    static constexpr int kRecentRequests = 10;

    // How often an exit that a tracer holds from the client is looked at again: the waiter's
    // thread neither blocks on it nor spins.
    static constexpr std::chrono::milliseconds kTracedLook{100};
    // How many times such an exit was looked at; for tests that show the pause between looks.
    static std::size_t tracedLooks();

    ~ZygoteClient();

private:
    // What a fork may take before the zygote is taken for hung: a fork is the work of a
    // millisecond, but a loaded machine may leave the zygote waiting for a processor.
    static constexpr std::chrono::milliseconds kAnswerWait{2000};

    void answered(std::optional<std::int32_t> answer);
    // The zygote of that generation ended (or was ended) and was reaped; `how` in a few words.
    void ended(unsigned generation, const std::string& how);
    // It failed in a way that one started anew may not: ended (unless `keep`), and started again
    // at the next need; or given up at the kFailuresToGiveUp-th failure in a row.
    void failed(const std::string& why, bool keep = false);

    // Whether a zygote of `program` is asked at all: a program named by $JOBCLIENT_PAGE_PROGRAM
    // need not speak its word, and a build may fork none (kForksFromZygote).
    static bool serves(const std::string& program);

    void start(const std::string& program, bool ahead = false);
    // `started` could not be started, for `cause` (an errno; 0: the client could not hold it):
    // told, and given up for the run.
    void notStarted(const std::string& started, int cause);

    bool readyWithin(std::chrono::milliseconds bound);

    // Page processes of its program are started from now on, for the run (or until setProgram):
    // a zygote that could not prepare, could not fork or keeps failing would do no better started
    // again.
    void giveUp(const std::string& why);
    // A process it named, held: ended, and reaped off the main thread.
    void endHeld(int pidfd);
    // What a zygote named and nobody takes (an answer come too late, or from one ended): ended
    // when it is a child of the client's that may be held.
    void endNamed(std::int32_t answer);

    void end();

    std::string program_;
    std::string zygoteProgram_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int control_ = -1;
    bool ready_ = false;
    bool ahead_ = false;
    double drewAheadAt_ = 0;
    // Its request in flight, at most one, and who is told its answer; each zygote started counts
    // one more, so that an answer from one given up is not taken.
    bool forking_ = false;
    std::function<void(pid_t, int)> onForked_;
    // Its answer as the thread that waits for it heard it.
    struct Heard {
        std::mutex mutex;
        bool done = false;
        std::optional<std::int32_t> answer;
    };
    std::shared_ptr<Heard> heard_;
    // Requests of zygotes ended before their answer was taken: what they forked is ended.
    std::vector<std::shared_ptr<Heard>> abandoned_;
    void endAbandoned();
    unsigned generation_ = 0;
    // Its failures in a row, whichever zygote of its program each was; and whether it was given up.
    int failuresInARow_ = 0;
    // The outcomes of its latest kRecentRequests requests, the latest in the lowest bit: 1 failed.
    unsigned recentFailures_ = 0;
    bool givenUp_ = false;
    // The generation whose request went unanswered as it ended: its end is told as such.
    unsigned lostAnswerOf_ = ~0u;
    // How long the client's end waits for a zygote's.
    static constexpr std::chrono::milliseconds kEndWait{500};
    // The waiter's watch of the client's children's ends (childEndsDescriptor), made with the first
    // zygote: what a zygote made may end at any time, the client at rest, and is looked for then.
    std::uint64_t childEnds_ = 0;
    // Waits for the end of each zygote started, and of what it forked and the client ended, and
    // reaps it; and for each answer. Last, so that it stops before what its waits tell goes.
    ProcessWaiter waiter_;
};

} // namespace web
