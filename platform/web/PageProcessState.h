#pragma once

// What the client keeps of a page process, shared by the process's owner, its reader thread and
// the watchdog. Private to the client's side of the page processes.

#include "platform/web/PageChannel.h"
#include "platform/web/PageProcess.h"
#include "platform/web/PageSpawn.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace web {

struct PageProcess::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<PageChannel> channel;
    // Its number, for /proc and the log only: signals and waits go through its pidfd.
    int pid = -1;
    int pidfd = -1;
    // When it was started: a process that has neither said it is ready nor answered a request
    // by kStartBound is ended.
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    // It answered a request: started, whenever it says so (its warm-up may still be under way).
    bool answeredAny = false;
    // Forked from the zygote: whether it starts is told to the zygote's client.
    bool forked = false;
    // Ended, never having said it was ready nor answered (at its start's bound, or as it
    // started), and not let go by the client.
    bool neverStarted = false;
    bool ended = false;
    // Waited for: its pid may belong to another process now.
    bool reaped = false;
    // Known to have exited, and about to be reaped once no reader of /proc holds its pid.
    bool reaping = false;
    // Readers of /proc/<pid> at work, which a reap waits for.
    int pidUses = 0;
    // The client let it go: nobody hears of its end.
    bool closing = false;
    // A kill was asked and the end is not yet told.
    bool killing = false;
    std::string cause;
    std::thread reader;
    // The reader has done all it does: a join no longer waits on the process.
    bool readerDone = false;
    std::weak_ptr<PageProcess> owner;

    // Requests sent and not yet answered, oldest first; the synchronous one has no callback.
    struct Pending {
        std::uint64_t id = 0;
        std::function<void(std::optional<fnd::Value>)> onReply;
        // A script's run, held to what a script may take by the clock whether or not the main
        // thread waits for it.
        bool script = false;
        // What the channel's bytesHanded() reaches once the socket has taken the request's last
        // byte. A request is listed only as it is handed to the channel, made already: making it
        // is no wait of the page's.
        std::uint64_t through = 0;
    };
    std::uint64_t nextId = 1;
    std::deque<Pending> pending;
    // The synchronous request's reply, once read.
    std::optional<fnd::Value> reply;
    // Replies read for callbacks not yet called.
    std::deque<std::pair<std::function<void(std::optional<fnd::Value>)>, fnd::Value>> answered;

    // The watchdog's view of the oldest request: since when, the process's work then, and when
    // its serving thread last ran. Its work is read from the second look on, so that a quick
    // request costs no read of /proc: what the process worked before then is at most a look's
    // interval, which the deadline gives it on top.
    std::uint64_t watchedId = 0;
    bool workRead = false;
    // It said it is ready: what it works from then on is its pages', not its start's.
    bool ready = false;
    // Given a page (or started for one): until then it is the spare, whose start and words are
    // no work a wait for the client to rest waits on.
    bool taken = false;
    std::chrono::steady_clock::time_point watchedSince;
    std::chrono::steady_clock::time_point progressedAt;
    std::chrono::milliseconds workThen{};
    // Its serving thread's time run, in ns, when last read.
    std::uint64_t ranLast = 0;
    // When the oldest request was last looked at, and what the socket had taken of the client's
    // bytes then.
    std::chrono::steady_clock::time_point lookedAt;
    std::uint64_t handedLast = 0;

    // Decodes asked and not yet told of: a decode's end is told once, and only when asked.
    std::size_t decodesAsked = 0;
    // Its reader holds a message read from the socket and not yet posted or taken.
    std::atomic<int> inHand{0};
    // Events posted to the main thread and not yet handled, and their bytes; log lines of the
    // current second, and since the last reply.
    std::atomic<std::size_t> queuedEvents{0};
    std::atomic<std::size_t> queuedEventBytes{0};
    std::chrono::steady_clock::time_point logSecond;
    int logLines = 0;
    std::size_t linesSinceReply = 0;
    bool floodTold = false;
    // The longest address a decode was asked for, which its end names.
    std::size_t longestDecodeAddress = 0;

    ~State()
    {
        if (pidfd >= 0)
            ::close(pidfd);
    }

    // REQUIRES: mutex held.
    void killLocked(const std::string& why)
    {
        if (reaped || reaping || ended)
            return;
        if (cause.empty())
            cause = why;
        killing = true;
        // The whole group: whatever it may have started before its sandbox goes with it. The
        // leader is not reaped (the lock held, not reaping): even ended, it keeps its number,
        // and so the group's, from any other process.
        killHeldGroup(pid);
        signalHeld(pidfd, SIGKILL);
        // Its reader is woken now rather than when the last of its threads has ended, which a
        // busy machine may keep waiting (a warm-up's at the lowest priority): nothing it still
        // sends is taken, and the reader gives its memory back.
        channel->shutDown();
    }

    // REQUIRES: mutex held. Whether its pid is still its own and a kill not yet decided; when so,
    // the pid stays so until releasePid().
    bool holdPid()
    {
        if (reaped || reaping || ended || !cause.empty())
            return false;
        ++pidUses;
        return true;
    }
    // REQUIRES: mutex held.
    void releasePid()
    {
        if (--pidUses == 0)
            changed.notify_all();
    }
};

// A bound as the log tells it: "2 s", "1.5 s".
std::string boundText(std::chrono::milliseconds time);

} // namespace web
