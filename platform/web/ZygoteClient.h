#pragma once

#include "platform/web/PageProcess.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace web {

// The page program prepared once (its shared libraries loaded and relocated, fontconfig read, its
// faces opened) and forked for each page process, which shares what was prepared and starts in a
// fraction of a start's work. The processes it forks are the client's own children (copyProcess),
// kept, limited, read and killed as a started one is. It reads nothing but the client's requests
// and never holds a page. Main thread.
class ZygoteClient {
public:
    static ZygoteClient& shared();

    // A page process of `program` forked with these descriptors: its pid, and `pidfd` holding
    // it. 0 when the zygote was not asked, as it is still preparing or cannot serve: the caller
    // starts the program itself. -1 when it was asked and gave no page process, or named one that
    // is not a new child of the client's (itself, a process the client holds already, a stranger):
    // one it made may hold the descriptors. The first call for a program starts its zygote.
    pid_t fork(const std::string& program, int channel, const std::optional<PageProcess::Frame>& frame, int& pidfd);

    // Starts the zygote of `program` unless one serves it, and waits at most `bound` until it is
    // prepared. False when it is not by then, or cannot serve.
    bool prepare(const std::string& program, std::chrono::milliseconds bound);

    // Whether one was started for `program` and is still preparing.
    bool preparing(const std::string& program);

    // Called on the main thread once the zygote started last is prepared.
    std::function<void()> onPrepared;

    ~ZygoteClient();

private:
    // What a fork may take before the zygote is taken for hung: a fork is the work of a
    // millisecond, but a loaded machine may leave the zygote waiting for a processor.
    static constexpr std::chrono::milliseconds kAnswerWait{5000};

    // Whether a zygote of `program` is asked at all: a program named by $JOBCLIENT_PAGE_PROGRAM
    // need not speak its word, and a build may fork none (kForksFromZygote).
    static bool serves(const std::string& program);

    void start(const std::string& program);

    bool answerWithin(std::chrono::milliseconds bound, std::int32_t& answer);

    bool readyWithin(std::chrono::milliseconds bound);

    // Page processes of its program are started from now on: a zygote that could not prepare, or
    // could not fork, would do no better started again.
    void giveUp(const std::string& why);

    void end();

    std::string program_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int control_ = -1;
    bool ready_ = false;
    // Each waits for the end of a zygote started, and reaps it.
    std::vector<std::thread> waiters_;
};

} // namespace web
