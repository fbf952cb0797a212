#include "platform/web/PageChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace web {

PageChannel::PageChannel(int socket)
    : socket_(socket)
{
}

PageChannel::~PageChannel()
{
    if (socket_ >= 0)
        ::close(socket_);
}

void PageChannel::shutDown()
{
    ::shutdown(socket_, SHUT_RDWR);
}

bool PageChannel::waitReadable()
{
    pollfd watched{socket_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&watched, 1, -1);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool PageChannel::readable() const
{
    pollfd watched{socket_, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

bool PageChannel::send(const fnd::Value& message, int fd)
{
    const fnd::Bytes payload = fnd::cborBytes(message);
    if (payload.size() > kMaxMessageBytes)
        return false;
    std::array<std::uint8_t, 4> header{};
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<std::uint8_t>(payload.size() >> (8 * i));

    std::array<iovec, 2> parts{iovec{header.data(), header.size()},
        iovec{const_cast<std::uint8_t*>(payload.data()), payload.size()}};
    std::lock_guard lock(sending_);
    std::size_t part = 0;
    bool fdSent = fd < 0;
    while (part < parts.size()) {
        msghdr header{};
        header.msg_iov = &parts[part];
        header.msg_iovlen = parts.size() - part;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
        if (!fdSent) {
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            cmsghdr* entry = CMSG_FIRSTHDR(&header);
            entry->cmsg_level = SOL_SOCKET;
            entry->cmsg_type = SCM_RIGHTS;
            entry->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(entry), &fd, sizeof(int));
        }
        const ssize_t sent = ::sendmsg(socket_, &header, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        fdSent = true;
        auto left = static_cast<std::size_t>(sent);
        while (part < parts.size() && left >= parts[part].iov_len) {
            left -= parts[part].iov_len;
            ++part;
        }
        if (part < parts.size()) {
            parts[part].iov_base = static_cast<char*>(parts[part].iov_base) + left;
            parts[part].iov_len -= left;
        }
    }
    return true;
}

bool PageChannel::readFully(std::byte* into, std::size_t length, int* fd)
{
    std::size_t done = 0;
    while (done < length) {
        iovec part{into + done, length - done};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        const ssize_t read = ::recvmsg(socket_, &header, MSG_CMSG_CLOEXEC);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        for (cmsghdr* entry = CMSG_FIRSTHDR(&header); entry; entry = CMSG_NXTHDR(&header, entry)) {
            if (entry->cmsg_level != SOL_SOCKET || entry->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (entry->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int received = -1;
                std::memcpy(&received, CMSG_DATA(entry) + i * sizeof(int), sizeof(int));
                // One descriptor a message: any further one is closed rather than leaked.
                if (fd && *fd < 0)
                    *fd = received;
                else
                    ::close(received);
            }
        }
        done += static_cast<std::size_t>(read);
    }
    return true;
}

std::optional<PageChannel::Message> PageChannel::receive()
{
    Message message;
    std::array<std::byte, 4> header{};
    if (!readFully(header.data(), header.size(), &message.fd))
        return std::nullopt;
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::size_t>(std::to_integer<std::uint8_t>(header[i])) << (8 * i);
    auto fail = [&message]() -> std::optional<Message> {
        if (message.fd >= 0)
            ::close(message.fd);
        return std::nullopt;
    };
    if (length > kMaxMessageBytes)
        return fail();
    std::vector<std::uint8_t> payload(length);
    if (!readFully(reinterpret_cast<std::byte*>(payload.data()), length, &message.fd))
        return fail();
    auto value = fnd::parseCbor(payload);
    if (!value)
        return fail();
    message.value = std::move(*value);
    return message;
}

} // namespace web
