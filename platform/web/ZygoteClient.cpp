#include "platform/web/ZygoteClient.h"

#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/PageProcessState.h"
#include "platform/web/PageSpawn.h"
#include "platform/web/PageWatchdog.h"
#include "platform/web/ZygoteRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace web {

namespace {

// Set as the client ends: a zygote's end is then told to nobody.
std::atomic<bool>& clientEnding()
{
    static std::atomic<bool> ending{false};
    return ending;
}

std::atomic<std::size_t> tracedLooksMade{0};

// Whether the process `pidfd` holds, seen to have exited, can be reaped now (or is no child to
// reap): one a tracer holds is shown only to the tracer until it lets go.
bool reapable(int pidfd)
{
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    if (info.si_pid == 0)
        ++tracedLooksMade;
    return info.si_pid != 0;
}

} // namespace

std::size_t ZygoteClient::tracedLooks()
{
    return tracedLooksMade.load();
}

ZygoteClient& ZygoteClient::shared()
{
    static ZygoteClient zygote;
    return zygote;
}

bool ZygoteClient::askFork(const std::string& program, int channel, const std::optional<PageProcess::Frame>& frame,
    std::function<void(pid_t pid, int pidfd)> onForked)
{
    if (!serves(program) || givenUp_ || forking())
        return false;
    if (program != program_)
        start(program);
    if (!readyWithin(std::chrono::milliseconds{0}))
        return false;
    ZygoteRequest request;
    request.hasFrame = frame ? 1 : 0;
    iovec part{&request, sizeof request};
    const int fds[2] = {channel, frame ? frame->fd : -1};
    const std::size_t count = frame ? 2 : 1;
    alignas(cmsghdr) char space[CMSG_SPACE(2 * sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(header), fds, count * sizeof(int));
    if (::sendmsg(control_, &message, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof request)) {
        // Nothing reached it: it ended since it was prepared (`ended` tells how, and counts it), or
        // it closed its end of the socket.
        if (heldAlive(pidfd_))
            failed("it closed its end of the socket");
        return false;
    }
    const int watched = ::fcntl(control_, F_DUPFD_CLOEXEC, 0);
    if (watched < 0) {
        giveUp("the client ran out of descriptors");
        return false;
    }
    forking_ = true;
    onForked_ = std::move(onForked);
    auto heard = std::make_shared<Heard>();
    heard_ = heard;
    // The answer is waited for on the waiter's thread, and taken on the main thread: at the turn
    // it is posted to, or at the next look at the zygote, whichever comes first.
    auto late = std::make_shared<bool>(false);
    const std::uint64_t watch = waiter_.watch(watched, kAnswerWait, [heard, late](int fd, std::uint32_t events) -> std::optional<std::chrono::milliseconds> {
        const bool ready = events != 0;
        std::int32_t read = 0;
        const bool word = ready && ::recv(fd, &read, sizeof read, MSG_DONTWAIT | MSG_TRUNC) == static_cast<ssize_t>(sizeof read);
        if (*late) {
            // Unanswered, the zygote was given up and killed; an answer it sent meanwhile is still
            // read, until its end closes the socket, and what it names ended.
            if (word && !clientEnding().load()) {
                PageWatchdog::lookForStrays();
                fnd::RunLoop::main().post([read] { shared().endNamed(read); });
            }
            return std::nullopt;
        }
        std::optional<std::int32_t> answer;
        if (word)
            answer = read;
        {
            std::lock_guard lock(heard->mutex);
            heard->answer = answer;
            heard->done = true;
        }
        // What it made beside what it names, or made and lost, may be left.
        if (!clientEnding().load()) {
            PageWatchdog::lookForStrays();
            fnd::RunLoop::main().post([] { shared().forking(); });
        }
        if (ready)
            return std::nullopt;
        *late = true;
        return ProcessWaiter::kAtOnce;
    });
    // Not waited for (the waiter could not watch it): taken as unanswered, at a later turn.
    if (watch == 0) {
        std::lock_guard lock(heard->mutex);
        heard->done = true;
        fnd::RunLoop::main().post([] { shared().forking(); });
    }
    return true;
}

void ZygoteClient::endHeld(int pidfd)
{
    signalHeld(pidfd, SIGKILL);
    waiter_.watch(pidfd, std::nullopt, [](int held, std::uint32_t) -> std::optional<std::chrono::milliseconds> {
        if (!reapable(held))
            return kTracedLook;
        siginfo_t info{};
        awaitHeld(held, info);
        return std::nullopt;
    });
}

void ZygoteClient::endNamed(std::int32_t answer)
{
    // Named too late to be taken, or by a zygote ended meanwhile: held, ended and reaped like any
    // other, so that no child of the client's is left unreaped. Anything else named is let be.
    if (const int pidfd = answer > 0 ? holdChild(answer) : -1; pidfd >= 0)
        endHeld(pidfd);
}

void ZygoteClient::endAbandoned()
{
    std::erase_if(abandoned_, [this](const std::shared_ptr<Heard>& heard) {
        std::optional<std::int32_t> answer;
        {
            std::lock_guard lock(heard->mutex);
            if (!heard->done)
                return false;
            answer = heard->answer;
        }
        // A process forked for a request whose zygote was ended meanwhile.
        if (answer)
            endNamed(*answer);
        return true;
    });
}

bool ZygoteClient::forking()
{
    endAbandoned();
    if (!forking_ || !heard_)
        return forking_;
    std::optional<std::int32_t> answer;
    {
        std::lock_guard lock(heard_->mutex);
        if (!heard_->done)
            return true;
        answer = heard_->answer;
    }
    heard_.reset();
    answered(answer);
    return forking_;
}

void ZygoteClient::answered(std::optional<std::int32_t> answer)
{
    forking_ = false;
    auto told = std::exchange(onForked_, nullptr);
    if (!answer) {
        // Ended before it answered, or ending (its end of the socket closes before it is seen to
        // end): `ended` tells how, and counts it once. Else it is hung.
        pollfd closed{control_, 0, 0};
        if (!heldAlive(pidfd_) || (::poll(&closed, 1, 0) == 1 && (closed.revents & (POLLHUP | POLLERR)) != 0))
            lostAnswerOf_ = generation_;
        else
            failed("it did not answer a request within " + boundText(kAnswerWait));
        told(-1, -1);
        return;
    }
    // It made none (a zygote with a thread of its own cannot fork). Its number is not told: the
    // zygote chooses it.
    if (*answer < 0) {
        giveUp("it could not fork");
        told(-1, -1);
        return;
    }
    // A new child of the client's, held from here on by its pidfd; or the zygote is not what it
    // was started as, and no signal goes to what it named (not itself, not pid 1, not the client,
    // not a process held already, not a stranger).
    const int pidfd = holdChild(*answer);
    if (pidfd < 0) {
        giveUp("it answered no new process of the client's");
        told(-1, -1);
        return;
    }
    told(*answer, pidfd);
}

void ZygoteClient::copyStarted()
{
    failuresInARow_ = 0;
    recentFailures_ = (recentFailures_ << 1) & ((1u << kRecentRequests) - 1);
}

void ZygoteClient::copyNeverStarted()
{
    // The copy's start may be what failed, not the zygote: it is kept serving until it is given up.
    if (pid_ > 0)
        failed("a page process it forked never started", true);
}

void ZygoteClient::failed(const std::string& why, bool keep)
{
    recentFailures_ = ((recentFailures_ << 1) | 1u) & ((1u << kRecentRequests) - 1);
    if (++failuresInARow_ >= kFailuresToGiveUp) {
        giveUp(why + " (" + std::to_string(failuresInARow_) + " failures in a row)");
        return;
    }
    if (const int recent = std::popcount(recentFailures_); recent >= kRecentFailuresToGiveUp) {
        giveUp(why + " (" + std::to_string(recent) + " failures in its last " + std::to_string(kRecentRequests) + " requests)");
        return;
    }
    if (keep)
        return;
    std::cerr << "jobclient: the page program's zygote is ended, to be started again when a page process is next needed: " << why
              << "\n";
    end();
    program_.clear();
}

bool ZygoteClient::prepare(const std::string& program, std::chrono::milliseconds bound)
{
    if (!serves(program) || givenUp_)
        return false;
    // Preparing ahead, it may wait for a processor for as long as others keep both busy.
    if (program != program_ || (ahead_ && !readyWithin(std::chrono::milliseconds{0})))
        start(program);
    return readyWithin(bound);
}

bool ZygoteClient::prepareAhead(const std::string& program)
{
    if (!serves(program) || givenUp_)
        return false;
    if (program != program_)
        start(program, true);
    return true;
}

bool ZygoteClient::preparing(const std::string& program)
{
    return serves(program) && program == program_ && pid_ > 0 && !readyWithin(std::chrono::milliseconds{0});
}

void ZygoteClient::setProgram(const std::string& program)
{
    zygoteProgram_ = program;
    end();
    program_.clear();
    givenUp_ = false;
    failuresInARow_ = 0;
    recentFailures_ = 0;
}

void ZygoteClient::ended(unsigned generation, const std::string& how)
{
    if (generation != generation_)
        return;
    failed((forking_ || lostAnswerOf_ == generation ? "it ended before it answered: " : "it ended: ") + how);
}

ZygoteClient::~ZygoteClient()
{
    clientEnding() = true;
    end();
    // The client ends: every zygote it started, and every process it ended, is waited for, as
    // long as a zygote's end takes with a processor to end on. One killed as it prepared ahead
    // may end on its lowered thread, which a busy machine gives next to nothing: it is left to the
    // system, which reaps it with the client, rather than holding the client's end for seconds.
    waiter_.forget(std::exchange(childEnds_, 0));
    waiter_.drained(kEndWait);
    // What its zygotes made and nobody holds ends with the client, wherever it went, by the rule
    // that makes it a stray: no look follows a zygote's end once the client ends.
    endStrays(kEndWait);
}

bool ZygoteClient::serves(const std::string& program)
{
    const char* named = std::getenv("JOBCLIENT_PAGE_PROGRAM");
    return PageProcess::kForksFromZygote && !(named && *named && program == named);
}

void ZygoteClient::start(const std::string& program, bool ahead)
{
    end();
    program_ = program;
    ahead_ = ahead;
    const std::string& started = zygoteProgram_.empty() ? program : zygoteProgram_;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        notStarted(started, errno);
        return;
    }
    const std::string addressSpace = "--address-space=" + std::to_string(PageProcess::kLimitsAddressSpace ? PageProcess::kAddressSpaceLimit : 0);
    std::vector<std::string> arguments{"--zygote=3", parentArgument(), addressSpace};
    if (ahead)
        arguments.emplace_back("--ahead");
    // Drawn once, at the lowest priority, rather than by every spare it forks; a zygote started
    // for a page waiting says it is prepared without it.
    if (ahead && PageProcess::warmsUp()) {
        drewAheadAt_ = PageProcess::drawScaleNoted();
        arguments.emplace_back("--draw-ahead=" + std::to_string(drewAheadAt_));
    }
    // Its copies are the client's children (CLONE_PARENT), and so is what they make: each one's end,
    // whenever it comes, wakes a look for strays. Heard from before the first can be made.
    if (childEnds_ == 0)
        childEnds_ = waiter_.watch(childEndsDescriptor(), std::nullopt, [](int fd, std::uint32_t) -> std::optional<std::chrono::milliseconds> {
            // Emptied before the look, so that an end after it is heard again.
            std::uint64_t ends = 0;
            [[maybe_unused]] const auto read = ::read(fd, &ends, sizeof ends);
            if (!clientEnding().load())
                PageWatchdog::lookForStrays();
            return ProcessWaiter::kAtOnce;
        });
    pid_ = spawnPageProgram(started, arguments, {ends[1]}, true);
    // The cause is kept from the call that failed: what is closed and abandoned after it may set
    // errno anew. A hold refused without a call failing leaves none.
    int cause = pid_ < 0 ? errno : 0;
    ::close(ends[1]);
    if (pid_ > 0) {
        errno = 0;
        pidfd_ = holdChild(pid_);
        cause = pidfd_ < 0 ? errno : 0;
    }
    if (pidfd_ >= 0)
        noteZygote(pid_);
    if (pidfd_ < 0) {
        ::close(ends[0]);
        abandonSpawn(pid_);
        pid_ = -1;
        notStarted(started, cause);
        return;
    }
    control_ = ends[0];
    // Its own copies of the socket and the pidfd, closed by nobody else. Its end is waited for
    // here, off the main thread, whoever ends it.
    const int watched = ::fcntl(control_, F_DUPFD_CLOEXEC, 0);
    const int held = ::fcntl(pidfd_, F_DUPFD_CLOEXEC, 0);
    if (watched < 0 || held < 0) {
        if (watched >= 0)
            ::close(watched);
        if (held >= 0)
            ::close(held);
        giveUp("the client ran out of descriptors");
        return;
    }
    const std::uint64_t prepared = waiter_.watch(watched, std::nullopt, [](int, std::uint32_t events) -> std::optional<std::chrono::milliseconds> {
        // Prepared, unless it ended as it prepared.
        if ((events & EPOLLIN) != 0 && (events & EPOLLHUP) == 0)
            fnd::RunLoop::main().post([] {
                if (auto& onPrepared = shared().onPrepared)
                    onPrepared();
            });
        return std::nullopt;
    });
    waiter_.watch(held, std::nullopt, [this, prepared, zygote = pid_, generation = generation_](int fd, std::uint32_t) -> std::optional<std::chrono::milliseconds> {
        waiter_.forget(prepared);
        // What it made of its own in its group goes with it, while its number is still its own.
        killZygoteGroup(zygote);
        if (!reapable(fd))
            return kTracedLook;
        siginfo_t info{};
        awaitHeld(fd, info);
        // What it made and did not name may be left. Started again with the next page process;
        // neither once the client ends.
        if (!clientEnding().load()) {
            PageWatchdog::lookForStrays();
            fnd::RunLoop::main().post([generation, how = describeEnd(info)] { shared().ended(generation, how); });
        }
        return std::nullopt;
    });
}

void ZygoteClient::notStarted(const std::string& started, int cause)
{
    char words[256];
    std::cerr << "jobclient: the page program's zygote " << fnd::oneLogLine(started, fnd::kAddressLogBytes)
              << " could not be started: " << (cause != 0 ? ::strerror_r(cause, words, sizeof words) : "the client could not hold it")
              << "\n";
    givenUp_ = true;
}

bool ZygoteClient::readyWithin(std::chrono::milliseconds bound)
{
    if (ready_ || control_ < 0)
        return ready_;
    std::int32_t answer = -1;
    pollfd readable{control_, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&readable, 1, static_cast<int>(bound.count()))) < 0 && errno == EINTR) {
    }
    if (polled == 1 && ::recv(control_, &answer, sizeof answer, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof answer)) {
        ready_ = answer == kZygoteReady;
        if (!ready_)
            giveUp("it said something other than that it is prepared");
        return ready_;
    }
    // Ended as it prepared (it could not find how to fork, or it died): not asked again.
    pollfd closed{control_, 0, 0};
    if (::poll(&closed, 1, 0) == 1 && (closed.revents & (POLLHUP | POLLERR)) != 0)
        giveUp("it ended as it prepared");
    return false;
}

void ZygoteClient::giveUp(const std::string& why)
{
    std::cerr << "jobclient: the page program's zygote is given up for the run: " << why << "\n";
    givenUp_ = true;
    end();
}

void ZygoteClient::end()
{
    ++generation_;
    if (heard_)
        abandoned_.push_back(std::move(heard_));
    heard_.reset();
    // A request asked of it is told it got nothing, at a later turn, as an answer is.
    if (std::exchange(forking_, false))
        fnd::RunLoop::main().post([told = std::exchange(onForked_, nullptr)] { told(-1, -1); });
    // Its end is waited for on the waiter's thread. What it forked of its own goes with it: it
    // leads its group, and its copies have left it.
    killZygoteGroup(pid_);
    signalHeld(pidfd_, SIGKILL);
    if (pidfd_ >= 0)
        ::close(pidfd_);
    if (control_ >= 0)
        ::close(control_);
    pid_ = -1;
    pidfd_ = -1;
    control_ = -1;
    ready_ = false;
    ahead_ = false;
    drewAheadAt_ = 0;
}
} // namespace web
