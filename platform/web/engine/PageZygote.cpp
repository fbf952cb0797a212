#include "platform/web/engine/PageZygote.h"

#include "platform/web/PageChannel.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace web {

namespace {

// Where the C library keeps a thread's id in its record of the thread (pthread_self()): a raw
// clone leaves the parent's there, and the library would then read the copy's thread as the
// parent's (its clocks, names and scheduling, recursive locks' owners). Found as the one word
// that fork(), which sets it right, gives the child's id in a child and that holds the parent's
// in the parent; -1 when there is none.
std::ptrdiff_t findThreadIdOffset()
{
    // The record's fixed part, where the library has kept the id in every version.
    constexpr std::size_t kWords = 2048 / sizeof(pid_t);
    const auto* record = reinterpret_cast<const pid_t*>(::pthread_self());
    int found[2];
    if (::pipe2(found, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
        for (std::uint32_t word = 0; word < kWords; ++word) {
            if (record[word] == self && ::write(found[1], &word, sizeof word) != sizeof word)
                break;
        }
        ::_exit(0);
    }
    ::close(found[1]);
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    std::ptrdiff_t offset = -1;
    int matches = 0;
    for (std::uint32_t word = 0; child > 0 && ::read(found[0], &word, sizeof word) == sizeof word;) {
        if (word < kWords && record[word] == self) {
            offset = static_cast<std::ptrdiff_t>(word * sizeof(pid_t));
            ++matches;
        }
    }
    ::close(found[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return matches == 1 ? offset : -1;
}

// Puts the channel at 3 and the frame at 4, as a started page program has them, and closes every
// other descriptor, the zygote's own among them.
bool placeDescriptors(int channel, int frame)
{
    const int channelAbove = ::fcntl(channel, F_DUPFD, 10);
    const int frameAbove = frame >= 0 ? ::fcntl(frame, F_DUPFD, 10) : -1;
    if (channelAbove < 0 || (frame >= 0 && frameAbove < 0))
        return false;
    if (::dup2(channelAbove, 3) != 3 || (frameAbove >= 0 && ::dup2(frameAbove, 4) != 4))
        return false;
    ::closefrom(frameAbove >= 0 ? 5 : 4);
    return true;
}

PageProgramStart becomePageProcess(int channel, int frame, pid_t client, long long addressSpace)
{
    if (!placeDescriptors(channel, frame))
        std::_Exit(0);
    // A group of its own, ended whole with it, as a started one has.
    ::setpgid(0, 0);
    if (!endWithClient(client))
        std::_Exit(0);
    boundAddressSpace(addressSpace);
    return PageProgramStart{3, frame >= 0 ? 4 : -1};
}

bool sendAnswer(int control, std::int32_t answer)
{
    return ::send(control, &answer, sizeof answer, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof answer);
}

} // namespace

bool singleThreaded()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name, which may hold anything but ends with the line's last
    // ')'; the count of threads is the 20th.
    const auto end = line.rfind(')');
    if (end == std::string::npos)
        return false;
    // The space before the third field.
    std::size_t at = end + 1;
    for (int field = 3; field < 20 && at != std::string::npos; ++field)
        at = line.find(' ', at + 1);
    return at != std::string::npos && std::atol(line.c_str() + at + 1) == 1;
}

bool becomesSingleThreaded(std::chrono::milliseconds bound)
{
    // Its threads' ends are told nowhere a process can wait on: looked at every millisecond.
    for (auto look = std::chrono::milliseconds{0}; look < bound && !singleThreaded(); ++look)
        ::usleep(1000);
    return singleThreaded();
}

pid_t copyProcess(bool asSibling)
{
    if (!singleThreaded()) {
        errno = EAGAIN;
        return -1;
    }
    static const std::ptrdiff_t offset = findThreadIdOffset();
    if (offset < 0) {
        errno = ENOTSUP;
        return -1;
    }
    auto* const slot = reinterpret_cast<pid_t*>(reinterpret_cast<char*>(::pthread_self()) + offset);
    // The kernel writes the copy's id into the copy's record as it starts, as fork() has it do.
    const unsigned long flags = CLONE_CHILD_SETTID | SIGCHLD | (asSibling ? CLONE_PARENT : 0);
#if defined(__x86_64__)
    return static_cast<pid_t>(::syscall(SYS_clone, flags, nullptr, nullptr, slot, 0));
#elif defined(__aarch64__)
    return static_cast<pid_t>(::syscall(SYS_clone, flags, nullptr, nullptr, 0, slot));
#else
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

std::optional<PageProgramStart> serveAsZygote(int control, pid_t client, long long addressSpace)
{
    // Named apart from the page processes while it serves (in ps, top and /proc).
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    ::prctl(PR_SET_NAME, kZygoteName);
    // A library's thread from the preparation may not have ended yet: no copy is made beside it.
    becomesSingleThreaded(std::chrono::seconds(2));
    if (!sendAnswer(control, kZygoteReady))
        std::_Exit(0);
    for (;;) {
        ZygoteRequest request;
        iovec part{&request, sizeof request};
        alignas(cmsghdr) char space[CMSG_SPACE(2 * sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = space;
        message.msg_controllen = sizeof space;
        const ssize_t got = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        // The client is gone.
        if (got <= 0)
            std::_Exit(0);
        int fds[2] = {-1, -1};
        std::size_t count = 0;
        forEachDescriptor(message, [&](int fd) {
            if (count < 2)
                fds[count++] = fd;
            else
                ::close(fd);
        });
        const bool wellFormed = got == static_cast<ssize_t>(sizeof request) && request.magic == ZygoteRequest::kMagic
            && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 && count == (request.hasFrame ? 2u : 1u);
        std::int32_t answer = -EINVAL;
        if (wellFormed) {
            // The copy has the program's name from its first instruction.
            ::prctl(PR_SET_NAME, name);
            const pid_t pid = copyProcess(true);
            if (pid == 0)
                return becomePageProcess(fds[0], request.hasFrame ? fds[1] : -1, client, addressSpace);
            ::prctl(PR_SET_NAME, kZygoteName);
            answer = pid > 0 ? pid : -errno;
        }
        for (std::size_t i = 0; i < count; ++i)
            ::close(fds[i]);
        if (!sendAnswer(control, answer))
            std::_Exit(0);
    }
}

} // namespace web
