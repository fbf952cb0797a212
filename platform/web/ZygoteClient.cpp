#include "platform/web/ZygoteClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/web/PageProcessState.h"
#include "platform/web/PageSpawn.h"
#include "platform/web/PageWatchdog.h"
#include "platform/web/ZygoteRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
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

} // namespace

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
    // The answer is waited for on a thread of its own, and taken on the main thread: at the turn
    // it is posted to, or at the next look at the zygote, whichever comes first.
    auto waited = std::make_shared<std::atomic<bool>>(false);
    waiters_.push_back({std::thread([watched, heard, waited] {
        pollfd readable{watched, POLLIN, 0};
        int polled = 0;
        while ((polled = ::poll(&readable, 1, static_cast<int>(kAnswerWait.count()))) < 0 && errno == EINTR) {
        }
        std::optional<std::int32_t> answer;
        std::int32_t read = 0;
        if (polled == 1 && ::recv(watched, &read, sizeof read, MSG_DONTWAIT | MSG_TRUNC) == static_cast<ssize_t>(sizeof read))
            answer = read;
        {
            std::lock_guard lock(heard->mutex);
            heard->answer = answer;
            heard->done = true;
        }
        if (!clientEnding().load())
            fnd::RunLoop::main().post([] { shared().forking(); });
        // Unanswered, the zygote is given up and killed; an answer it sent meanwhile is still
        // read, until its end closes the socket, and what it names ended.
        while (polled == 0) {
            while ((polled = ::poll(&readable, 1, -1)) < 0 && errno == EINTR) {
            }
            if (polled == 1 && ::recv(watched, &read, sizeof read, MSG_DONTWAIT | MSG_TRUNC) == static_cast<ssize_t>(sizeof read)
                && !clientEnding().load())
                fnd::RunLoop::main().post([late = read] { shared().endNamed(late); });
        }
        ::close(watched);
        *waited = true;
    }), waited});
    return true;
}

void ZygoteClient::endHeld(int pidfd)
{
    signalHeld(pidfd, SIGKILL);
    waiters_.push_back({std::thread([pidfd] {
        siginfo_t info{};
        awaitHeld(pidfd, info);
        ::close(pidfd);
    }), nullptr});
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
}

void ZygoteClient::copyNeverStarted()
{
    // The copy's start may be what failed, not the zygote: it is kept serving until it is given up.
    if (pid_ > 0)
        failed("a page process it forked never started", true);
}

void ZygoteClient::failed(const std::string& why, bool keep)
{
    if (++failuresInARow_ >= kFailuresToGiveUp) {
        giveUp(why + " (" + std::to_string(failuresInARow_) + " failures in a row)");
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
    // The client ends: every zygote it started is waited for, as long as a zygote's end takes
    // with a processor to end on. One killed as it prepared ahead may end on its lowered thread,
    // which a busy machine gives next to nothing: it is left to the system, which reaps it with
    // the client, rather than holding the client's end for seconds.
    const auto until = std::chrono::steady_clock::now() + kEndWait;
    for (auto& waiter : waiters_) {
        while (waiter.ended && !*waiter.ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (waiter.ended && !*waiter.ended)
            waiter.thread.detach();
        else
            waiter.thread.join();
    }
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
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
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
    pid_ = spawnPageProgram(zygoteProgram_.empty() ? program : zygoteProgram_, arguments, {ends[1]}, true);
    ::close(ends[1]);
    pidfd_ = holdChild(pid_);
    if (pidfd_ >= 0)
        noteZygote(pid_);
    if (pidfd_ < 0) {
        ::close(ends[0]);
        if (pid_ > 0) {
            // Just started and not yet reaped: its number is still its own.
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::cerr << "jobclient: the page program's zygote could not be started\n";
        pid_ = -1;
        givenUp_ = true;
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
    auto ended = std::make_shared<std::atomic<bool>>(false);
    waiters_.push_back({std::thread([watched, held, generation = generation_, ended] {
        std::array<pollfd, 2> polled{pollfd{held, POLLIN, 0}, pollfd{watched, POLLIN, 0}};
        nfds_t count = 2;
        for (;;) {
            if (::poll(polled.data(), count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if ((polled[0].revents & POLLIN) != 0)
                break;
            if (count == 2 && polled[1].revents != 0) {
                // Prepared, unless it ended as it prepared.
                if ((polled[1].revents & POLLIN) != 0 && (polled[1].revents & POLLHUP) == 0)
                    fnd::RunLoop::main().post([] {
                        if (auto& prepared = shared().onPrepared)
                            prepared();
                    });
                count = 1;
            }
        }
        ::close(watched);
        siginfo_t info{};
        awaitHeld(held, info);
        ::close(held);
        // What it made and did not name goes with it.
        reapStrays();
        // Started again with the next page process; not once the client ends.
        if (!clientEnding().load())
            fnd::RunLoop::main().post([generation, how = describeEnd(info)] { shared().ended(generation, how); });
        *ended = true;
    }), ended});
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
    // Its end is waited for on its waiter's thread.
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
