#include "platform/web/ZygoteClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/web/PageSpawn.h"
#include "platform/web/ZygoteRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace web {

ZygoteClient& ZygoteClient::shared()
{
    static ZygoteClient zygote;
    return zygote;
}

pid_t ZygoteClient::fork(const std::string& program, int channel, const std::optional<PageProcess::Frame>& frame)
{
    if (!serves(program))
        return 0;
    if (program != program_)
        start(program);
    if (!readyWithin(std::chrono::milliseconds{0}))
        return 0;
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
    if (::sendmsg(control_, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) {
        // Nothing reached it: it ended since it was prepared, and is started again.
        end();
        program_.clear();
        return 0;
    }
    std::int32_t answer = 0;
    if (!answerWithin(kAnswerWait, answer)) {
        giveUp("it did not answer a request");
        // It may have ended on its own: started again for the next.
        program_.clear();
        return -1;
    }
    // It made none (a zygote with a thread of its own cannot fork): started.
    if (answer < 0) {
        giveUp(std::string("it could not fork: ") + std::strerror(-answer));
        return 0;
    }
    // A pid of the client's own children, or the zygote is not what it was started as.
    siginfo_t info{};
    if (answer == 0 || ::waitid(P_PID, static_cast<id_t>(answer), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        giveUp("it answered no process of the client's");
        return -1;
    }
    return answer;
}

bool ZygoteClient::prepare(const std::string& program, std::chrono::milliseconds bound)
{
    if (!serves(program))
        return false;
    if (program != program_)
        start(program);
    return readyWithin(bound);
}

bool ZygoteClient::preparing(const std::string& program)
{
    return serves(program) && program == program_ && pid_ > 0 && !readyWithin(std::chrono::milliseconds{0});
}

ZygoteClient::~ZygoteClient()
{
    end();
}

bool ZygoteClient::serves(const std::string& program)
{
    const char* named = std::getenv("JOBCLIENT_PAGE_PROGRAM");
    return PageProcess::kForksFromZygote && !(named && *named && program == named);
}

void ZygoteClient::start(const std::string& program)
{
    end();
    program_ = program;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const std::string addressSpace = "--address-space=" + std::to_string(PageProcess::kLimitsAddressSpace ? PageProcess::kAddressSpaceLimit : 0);
    pid_ = spawnPageProgram(program, {"--zygote=3", parentArgument(), addressSpace}, {ends[1]});
    ::close(ends[1]);
    if (pid_ < 0) {
        ::close(ends[0]);
        return;
    }
    control_ = ends[0];
    // Its own copy of the socket, closed by nobody else: its peer's end closes as the
    // zygote ends, and with it the wait.
    const int watched = ::fcntl(control_, F_DUPFD_CLOEXEC, 0);
    if (watched < 0)
        return;
    waiter_ = std::thread([watched] {
        pollfd readable{watched, POLLIN, 0};
        while (::poll(&readable, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(watched);
        // Not once it ended: the client may be ending too.
        if ((readable.revents & POLLIN) != 0 && (readable.revents & POLLHUP) == 0)
            fnd::RunLoop::main().post([] {
                if (auto& prepared = shared().onPrepared)
                    prepared();
            });
    });
}

bool ZygoteClient::answerWithin(std::chrono::milliseconds bound, std::int32_t& answer)
{
    pollfd readable{control_, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&readable, 1, static_cast<int>(bound.count()))) < 0 && errno == EINTR) {
    }
    return polled == 1 && ::recv(control_, &answer, sizeof answer, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof answer);
}

bool ZygoteClient::readyWithin(std::chrono::milliseconds bound)
{
    if (ready_ || control_ < 0)
        return ready_;
    std::int32_t answer = -1;
    if (answerWithin(bound, answer)) {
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
    std::cerr << "jobclient: the page program's zygote is given up: " << why << "\n";
    end();
}

void ZygoteClient::end()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (control_ >= 0)
        ::close(control_);
    if (waiter_.joinable())
        waiter_.join();
    pid_ = -1;
    control_ = -1;
    ready_ = false;
}

} // namespace web
