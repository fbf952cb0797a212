#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct msghdr;

namespace web {

// Hands each descriptor a received message carried (SCM_RIGHTS) to `take`, in order.
void forEachDescriptor(const msghdr& message, const std::function<void(int)>& take);

// One end of the socket pair between the client and a page process: messages are values, each
// sent as its length (four bytes, little-endian) and its CBOR, optionally with one file
// descriptor beside it. Either end's messages are outside input to the other, read within the
// limits of that end: a message past them, or one that does not read, ends the channel. Sends
// may come from any thread; two receives may not run at once.
class PageChannel {
public:
    // The longest message either end sends.
    static constexpr std::size_t kMaxMessageBytes = std::size_t{96} << 20;

    // What one end reads of the other, and holds for it; as they default, the page program's.
    struct Limits {
        // One message read: its CBOR, and what its value may make (fnd::parseCbor). The client's
        // messages are mostly their texts and data, each as long read as sent.
        std::size_t messageBytes = kMaxMessageBytes;
        fnd::CborBounds value{std::size_t{4} << 20, 2 * kMaxMessageBytes, 512};
        // Zero: a send waits until the socket took the whole message. Else sends never wait:
        // what the socket does not take at once waits in the channel, sent as whoever waits on
        // the channel (waitReadable, receive) finds the socket writable; a send that would leave
        // more than this many bytes waiting fails instead, and the channel sends nothing more.
        std::size_t queuedBytes = 0;

        // The client's end, which reads a page process: untrusted, which must not crash, hold or
        // swell the client. A page at every bound of the page process at once replies 9 MB of
        // 850,000 items, 34 MB once read. What the page does not read of the client's waits for
        // it, up to 32 MB.
        static Limits fromPage();
        // The page program's end, which reads the client (a page's HTML, 1.5 MB and more, and its
        // sheets; pictures go in memfds, or inline when none can be made). Sends wait.
        static Limits fromClient();
    };

    struct Message {
        fnd::Value value;
        // A descriptor that came with it, owned by the receiver; -1 when none did.
        int fd = -1;
        // Its CBOR's length, as read.
        std::size_t bytes = 0;
    };

    // A reply names the request it answers first: a map whose first member is "reply". Whether
    // the first `length` bytes of a message's CBOR (kFirstMemberBytes at most are looked at) begin so.
    static constexpr std::size_t kFirstMemberBytes = 15;
    static bool namesRequestFirst(const std::uint8_t* bytes, std::size_t length);

    // Takes the socket.
    explicit PageChannel(int socket, const Limits& limits = Limits::fromClient());
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // A message's bytes as read, its value not yet made: the reading thread need not be the one
    // that pays for making it.
    struct Frame {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t length = 0;
        // As Message's.
        int fd = -1;
    };

    // False once the other end is gone, or past the bound of bytes queued; the channel sends
    // nothing more then. `fd` is lent, not given: the channel keeps a duplicate of it while its
    // message waits. `through`, when given, is set to what bytesHanded() reaches once the socket
    // has taken the message's last byte.
    bool send(const fnd::Value& message, int fd = -1, std::uint64_t* through = nullptr);
    // send() in two steps: the message framed (its length and CBOR; nothing past
    // kMaxMessageBytes), on any thread, then sent.
    static std::optional<fnd::Bytes> frame(const fnd::Value& message);
    bool sendFrame(fnd::Bytes frame, int fd = -1, std::uint64_t* through = nullptr);
    // Blocks for the next message; nothing once the other end is gone or broke the framing or the
    // limits.
    std::optional<Message> receive();
    // receive() in two steps: the bytes, then the value made of them, on any thread. Nothing
    // where receive() gives nothing; a frame that does not read has its descriptor closed.
    std::optional<Frame> receiveFrame();
    std::optional<Message> parse(Frame frame) const;
    // Blocks until a message, or the other end's going, can be read; false when the channel broke.
    bool waitReadable();
    // Whether a message, or the other end's going, waits to be read. Any thread.
    bool readable() const;
    // Bytes sent but not yet taken by the socket. Any thread.
    std::size_t queuedBytes() const { return queued_.load(); }
    // Bytes the socket has taken, from the channel's start. Any thread.
    std::uint64_t bytesHanded() const { return handed_.load(); }
    // Whether bytes wait in the channel while the socket has room for them: the other end has
    // taken what it was given, and waits for this end to send the rest. Any thread.
    bool sendable() const;
    // Whether a receive of a reply (namesRequestFirst) is under way and not waiting for the other
    // end: this end reads the rest of the reply, or makes its value. Any thread.
    bool receivingReply() const { return receiving_.load() && replyInHand_.load() && !awaiting_.load(); }
    // Whether a reply waits unread in the socket, behind at most what kPeekBytes hold of other
    // messages, while this end's reader rests between messages (in waitReadable): what the other
    // end sent and this end has yet to read. Any thread.
    static constexpr std::size_t kPeekBytes = std::size_t{64} << 10;
    bool replyWaiting() const;
    // A message that does not name a request first and is longer than `bytes` ends the channel
    // unread (its length is then refusedLength()); 0, as made, bounds none. Any thread.
    void boundUnasked(std::size_t bytes) { unaskedBytes_ = bytes; }
    std::size_t refusedLength() const { return refused_.load(); }
    // For tests, of a channel that queues its sends: what waits to be sent stays in the channel
    // (what the socket takes at once still goes), or what the other end sent stays unread, until
    // let go, as on a client kept from a processor. Any thread.
    void holdSending(bool held);
    void holdReading(bool held);
    // For tests: a reply's rest stays unread once its first member is read, until let go, as on a
    // client kept from a processor as it reads one (what waits to be sent waits meanwhile).
    void holdReplies(bool held);
    // Wakes a receive() blocked on another thread; the channel is finished after it.
    void shutDown();
    int socket() const { return socket_; }
    const Limits& limits() const { return limits_; }

private:
    // Part of a message that waits: `bytes` from `sent` on, and the descriptor (the channel's
    // own duplicate) that goes with its first byte, -1 once sent or when it has none.
    struct Pending {
        fnd::Bytes bytes;
        std::size_t sent = 0;
        int fd = -1;
    };

    bool queues() const { return limits_.queuedBytes > 0; }
    void wake();
    bool sendBlocking(const fnd::Bytes& frame, int fd, std::uint64_t* through);
    bool sendQueued(fnd::Bytes frame, int fd, std::uint64_t* through);
    // Sends what the socket takes of the queue now. REQUIRES: sending_ held.
    void flushLocked();
    // Ends sending: the queue dropped, every later send failing. REQUIRES: sending_ held.
    void breakLocked();
    // Waits until the socket can be read or has ended, sending what waits as the socket takes it;
    // `between` when no part of a message is read yet.
    bool awaitInput(bool between);
    // While holdReplies() holds, once a reply's first member is read.
    void awaitRepliesLetGo();
    bool readFully(std::byte* into, std::size_t length, int* fd);

    int socket_;
    const Limits limits_;
    // Written by a send that queued, to wake a thread waiting on the channel to send it too; -1
    // when sends wait instead.
    int wake_ = -1;
    std::mutex sending_;
    std::deque<Pending> queue_;
    std::atomic<std::size_t> queued_{0};
    // Bytes taken by the socket, and bytes of every message sent (taken or queued).
    std::atomic<std::uint64_t> handed_{0};
    std::uint64_t framed_ = 0;
    bool broken_ = false;
    std::atomic<bool> receiving_{false};
    std::atomic<bool> replyInHand_{false};
    std::atomic<bool> awaiting_{false};
    // Odd while the reader waits between messages, counted up as it starts and ends each wait.
    std::atomic<std::uint64_t> restsBetween_{0};
    std::atomic<std::size_t> unaskedBytes_{0};
    std::atomic<std::size_t> refused_{0};
    std::atomic<bool> repliesHeld_{false};
    std::atomic<bool> sendingHeld_{false};
    std::atomic<bool> readingHeld_{false};
};

} // namespace web
