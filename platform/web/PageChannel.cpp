#include "platform/web/PageChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace web {

namespace {

// How often a waiter looks at what waits to be sent when the channel could not make its wake-up
// descriptor (out of descriptors): sends are then noticed this late, never lost.
constexpr int kUnwokenWaitMs = 20;

// One sendmsg of `length` bytes, with `fd` beside them unless it is -1.
ssize_t sendPart(int socket, const std::uint8_t* data, std::size_t length, int fd, int flags)
{
    iovec part{const_cast<std::uint8_t*>(data), length};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    if (fd >= 0) {
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        cmsghdr* entry = CMSG_FIRSTHDR(&header);
        entry->cmsg_level = SOL_SOCKET;
        entry->cmsg_type = SCM_RIGHTS;
        entry->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(entry), &fd, sizeof(int));
    }
    return ::sendmsg(socket, &header, flags | MSG_NOSIGNAL);
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

PageChannel::Limits PageChannel::Limits::fromPage()
{
    Limits limits;
    limits.messageBytes = std::size_t{16} << 20;
    // The largest reply a page can make, at every bound of the page process at once, is 9 MB
    // of 850,000 items, 34 MB once read (PageChannelTest).
    limits.value.items = std::size_t{2} << 20;
    limits.value.decodedBytes = std::size_t{64} << 20;
    limits.queuedBytes = std::size_t{32} << 20;
    return limits;
}

PageChannel::Limits PageChannel::Limits::fromClient()
{
    return Limits();
}

PageChannel::PageChannel(int socket, const Limits& limits)
    : socket_(socket)
    , limits_(limits)
{
    if (queues())
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PageChannel::~PageChannel()
{
    for (const Pending& pending : queue_) {
        if (pending.fd >= 0)
            ::close(pending.fd);
    }
    if (wake_ >= 0)
        ::close(wake_);
    if (socket_ >= 0)
        ::close(socket_);
}

void PageChannel::shutDown()
{
    ::shutdown(socket_, SHUT_RDWR);
}

bool PageChannel::waitReadable()
{
    return awaitInput(true);
}

bool PageChannel::readable() const
{
    pollfd watched{socket_, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

std::optional<fnd::Bytes> PageChannel::frame(const fnd::Value& message)
{
    // The length goes first, written once the CBOR is: one buffer for both, which a send that
    // queues keeps as it is.
    fnd::Bytes frame(4);
    fnd::Value::to_cbor(message, frame);
    const std::size_t length = frame.size() - 4;
    if (length > kMaxMessageBytes)
        return std::nullopt;
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
    return frame;
}

bool PageChannel::send(const fnd::Value& message, int fd, std::uint64_t* through)
{
    auto framed = frame(message);
    return framed && sendFrame(std::move(*framed), fd, through);
}

bool PageChannel::sendFrame(fnd::Bytes frame, int fd, std::uint64_t* through)
{
    return queues() ? sendQueued(std::move(frame), fd, through) : sendBlocking(frame, fd, through);
}

bool PageChannel::namesRequestFirst(const std::uint8_t* bytes, std::size_t length)
{
    if (length == 0 || bytes[0] >> 5 != 5)
        return false;
    // The map's head: its count in the byte itself, in 1, 2, 4 or 8 more, or none (indefinite).
    const int count = bytes[0] & 0x1f;
    std::size_t head = 0;
    if (count > 0 && count < 24)
        head = 1;
    else if (count >= 24 && count <= 27)
        head = 1 + (std::size_t{1} << (count - 24));
    else if (count == 31)
        head = 1;
    else
        return false;
    static constexpr std::uint8_t kReply[] = {0x65, 'r', 'e', 'p', 'l', 'y'};
    return length >= head + sizeof kReply && std::memcmp(bytes + head, kReply, sizeof kReply) == 0;
}

bool PageChannel::replyWaiting() const
{
    // Looked at only while the reader rests between messages, the same rest before and after:
    // what the socket holds then starts with a whole message.
    const std::uint64_t rest = restsBetween_.load();
    if (rest % 2 == 0)
        return false;
    // The first message's start first, which is all there is to read most times.
    std::array<std::uint8_t, 4 + kFirstMemberBytes> first{};
    const ssize_t begun = ::recv(socket_, first.data(), first.size(), MSG_PEEK | MSG_DONTWAIT);
    if (begun < 4 || restsBetween_.load() != rest)
        return false;
    const std::size_t firstLength = first[0] | first[1] << 8 | first[2] << 16 | std::size_t{first[3]} << 24;
    if (namesRequestFirst(first.data() + 4, std::min(firstLength, static_cast<std::size_t>(begun) - 4)))
        return true;
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kPeekBytes);
    const ssize_t peeked = ::recv(socket_, bytes.get(), kPeekBytes, MSG_PEEK | MSG_DONTWAIT);
    if (peeked <= 0 || restsBetween_.load() != rest)
        return false;
    const auto seen = static_cast<std::size_t>(peeked);
    for (std::size_t at = 0; at + 4 <= seen;) {
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::size_t>(bytes[at + i]) << (8 * i);
        at += 4;
        const std::size_t first = std::min(length, kFirstMemberBytes);
        if (seen - at < first)
            return false;
        if (namesRequestFirst(bytes.get() + at, first))
            return true;
        at += length;
    }
    return false;
}

bool PageChannel::sendable() const
{
    if (queued_.load() == 0)
        return false;
    pollfd watched{socket_, POLLOUT, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLOUT) != 0;
}

void PageChannel::wake()
{
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t woken = ::write(wake_, &one, sizeof one);
    }
}

void PageChannel::holdSending(bool held)
{
    sendingHeld_ = held;
    wake();
}

void PageChannel::holdReading(bool held)
{
    readingHeld_ = held;
    wake();
}

void PageChannel::holdReplies(bool held)
{
    repliesHeld_ = held;
    wake();
}

void PageChannel::awaitRepliesLetGo()
{
    while (repliesHeld_.load()) {
        if (wake_ >= 0) {
            std::uint64_t sends = 0;
            [[maybe_unused]] const ssize_t emptied = ::read(wake_, &sends, sizeof sends);
        }
        // The channel's end (a kill's shutDown) lets it go too.
        std::array<pollfd, 2> watched{pollfd{socket_, POLLRDHUP, 0}, pollfd{wake_, POLLIN, 0}};
        const int ready = ::poll(watched.data(), wake_ >= 0 ? 2 : 1, wake_ >= 0 ? -1 : kUnwokenWaitMs);
        if (ready > 0 && watched[0].revents != 0)
            return;
    }
}

bool PageChannel::sendBlocking(const fnd::Bytes& frame, int fd, std::uint64_t* through)
{
    std::lock_guard lock(sending_);
    framed_ += frame.size();
    if (through)
        *through = framed_;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // The descriptor goes with the first byte of its message, and once.
        const ssize_t wrote = sendPart(socket_, frame.data() + sent, frame.size() - sent, sent == 0 ? fd : -1, 0);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += static_cast<std::size_t>(wrote);
        handed_ += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

bool PageChannel::sendQueued(fnd::Bytes frame, int fd, std::uint64_t* through)
{
    {
        std::lock_guard lock(sending_);
        flushLocked();
        if (broken_)
            return false;
        std::size_t sent = 0;
        // Straight to the socket when nothing waits before it.
        while (queue_.empty()) {
            const ssize_t wrote = sendPart(socket_, frame.data(), frame.size(), fd, MSG_DONTWAIT);
            if (wrote >= 0) {
                sent = static_cast<std::size_t>(wrote);
                handed_ += static_cast<std::uint64_t>(wrote);
                break;
            }
            if (errno == EINTR)
                continue;
            if (wouldBlock())
                break;
            breakLocked();
            return false;
        }
        framed_ += frame.size();
        if (through)
            *through = framed_;
        if (sent == frame.size())
            return true;
        const std::size_t waiting = frame.size() - sent;
        if (waiting > limits_.queuedBytes - queued_.load()) {
            // The other end does not read: it is held to the bound, and any part of the message
            // already sent cannot be taken back.
            breakLocked();
            return false;
        }
        Pending pending{std::move(frame), sent, -1};
        if (fd >= 0 && sent == 0) {
            // A descriptor that is only lent: the caller may close it once the send returns.
            pending.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (pending.fd < 0) {
                breakLocked();
                return false;
            }
        }
        queue_.push_back(std::move(pending));
        queued_ += waiting;
    }
    // A thread waiting on the channel polls for input only while nothing waits to be sent.
    wake();
    return true;
}

void PageChannel::flushLocked()
{
    while (!queue_.empty() && !broken_ && !sendingHeld_.load()) {
        Pending& front = queue_.front();
        const ssize_t wrote = sendPart(socket_, front.bytes.data() + front.sent, front.bytes.size() - front.sent, front.fd, MSG_DONTWAIT);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && wouldBlock())
            return;
        if (wrote <= 0) {
            breakLocked();
            return;
        }
        if (front.fd >= 0) {
            ::close(front.fd);
            front.fd = -1;
        }
        front.sent += static_cast<std::size_t>(wrote);
        queued_ -= static_cast<std::size_t>(wrote);
        handed_ += static_cast<std::uint64_t>(wrote);
        if (front.sent == front.bytes.size())
            queue_.pop_front();
    }
}

void PageChannel::breakLocked()
{
    broken_ = true;
    for (const Pending& pending : queue_) {
        if (pending.fd >= 0)
            ::close(pending.fd);
    }
    queue_.clear();
    queued_ = 0;
    // The other end may be waiting for the rest of a message: it reads the end instead.
    ::shutdown(socket_, SHUT_WR);
}

bool PageChannel::awaitInput(bool between)
{
    for (;;) {
        bool waiting = false;
        if (queues()) {
            // Emptied before the queue is looked at: a send that queues after that wakes the poll.
            if (wake_ >= 0) {
                std::uint64_t sends = 0;
                [[maybe_unused]] const ssize_t emptied = ::read(wake_, &sends, sizeof sends);
            }
            std::lock_guard lock(sending_);
            flushLocked();
            waiting = !queue_.empty() && !sendingHeld_.load();
        }
        const short reading = readingHeld_.load() ? 0 : POLLIN;
        std::array<pollfd, 2> watched{pollfd{socket_, static_cast<short>(reading | (waiting ? POLLOUT : 0)), 0},
            pollfd{wake_, POLLIN, 0}};
        const nfds_t count = wake_ >= 0 ? 2 : 1;
        awaiting_ = true;
        if (between)
            ++restsBetween_;
        const int ready = ::poll(watched.data(), count, queues() && wake_ < 0 ? kUnwokenWaitMs : -1);
        if (between)
            ++restsBetween_;
        awaiting_ = false;
        if (ready < 0 && errno != EINTR)
            return false;
        // Held after the poll began (a test's hold): looked at again, unless the page has gone.
        if (ready > 0 && readingHeld_.load() && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0)
            continue;
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0)
            return true;
        // Else the socket takes more, or a send queued: round again to send it.
    }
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
        const ssize_t read = ::recvmsg(socket_, &header, MSG_CMSG_CLOEXEC | (queues() ? MSG_DONTWAIT : 0));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && queues() && wouldBlock()) {
            // What waits to be sent goes while the rest of this message is waited for.
            if (!awaitInput(false))
                return false;
            continue;
        }
        if (read <= 0)
            return false;
        // One descriptor a message: any further one is closed rather than leaked.
        forEachDescriptor(header, [fd](int received) {
            if (fd && *fd < 0)
                *fd = received;
            else
                ::close(received);
        });
        done += static_cast<std::size_t>(read);
    }
    return true;
}

void forEachDescriptor(const msghdr& message, const std::function<void(int)>& take)
{
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(const_cast<msghdr*>(&message), entry)) {
        if (entry->cmsg_level != SOL_SOCKET || entry->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (entry->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(entry) + i * sizeof(int), sizeof(int));
            take(received);
        }
    }
}

std::optional<PageChannel::Message> PageChannel::receive()
{
    receiving_ = true;
    auto frame = receiveFrame();
    const std::size_t bytes = frame ? frame->length : 0;
    auto message = frame ? parse(std::move(*frame)) : std::nullopt;
    if (message)
        message->bytes = bytes;
    replyInHand_ = false;
    receiving_ = false;
    return message;
}

std::optional<PageChannel::Frame> PageChannel::receiveFrame()
{
    if (queues()) {
        // Sent on as messages are read, even by a reader that never has to wait for one.
        std::lock_guard lock(sending_);
        flushLocked();
    }
    Frame frame;
    std::array<std::byte, 4> header{};
    if (!readFully(header.data(), header.size(), &frame.fd))
        return std::nullopt;
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::size_t>(std::to_integer<std::uint8_t>(header[i])) << (8 * i);
    auto fail = [&frame]() -> std::optional<Frame> {
        if (frame.fd >= 0)
            ::close(frame.fd);
        return std::nullopt;
    };
    if (length > limits_.messageBytes)
        return fail();
    // Its first member tells a reply from what the other end sends unasked, which may be held to
    // a shorter bound before more of it is read.
    std::array<std::uint8_t, kFirstMemberBytes> first{};
    const std::size_t firstLength = std::min(length, first.size());
    if (!readFully(reinterpret_cast<std::byte*>(first.data()), firstLength, &frame.fd))
        return fail();
    const bool reply = namesRequestFirst(first.data(), firstLength);
    if (const std::size_t unasked = unaskedBytes_.load(); !reply && unasked > 0 && length > unasked) {
        refused_ = length;
        return fail();
    }
    replyInHand_ = reply;
    if (reply)
        awaitRepliesLetGo();
    // Not filled in first: a length the other end then does not send costs no memory it does not.
    try {
        frame.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    frame.length = length;
    std::memcpy(frame.bytes.get(), first.data(), firstLength);
    if (!readFully(reinterpret_cast<std::byte*>(frame.bytes.get()) + firstLength, length - firstLength, &frame.fd))
        return fail();
    return frame;
}

std::optional<PageChannel::Message> PageChannel::parse(Frame frame) const
{
    auto value = fnd::parseCbor({frame.bytes.get(), frame.length}, limits_.value);
    if (!value) {
        if (frame.fd >= 0)
            ::close(frame.fd);
        return std::nullopt;
    }
    return Message{std::move(*value), frame.fd};
}

} // namespace web
