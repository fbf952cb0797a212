#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <mutex>
#include <optional>

namespace web {

// One end of the socket pair between the client and a page process: messages are values, each
// sent as its length (four bytes, little-endian) and its CBOR, optionally with one file
// descriptor beside it. Either end's messages are outside input to the other: a message longer
// than the bound, or one that does not read, ends the channel. Sends may come from any thread;
// two receives may not run at once.
class PageChannel {
public:
    static constexpr std::size_t kMaxMessageBytes = std::size_t{96} << 20;

    struct Message {
        fnd::Value value;
        // A descriptor that came with it, owned by the receiver; -1 when none did.
        int fd = -1;
    };

    // Takes the socket.
    explicit PageChannel(int socket);
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // False once the other end is gone. `fd` is lent, not given.
    bool send(const fnd::Value& message, int fd = -1);
    // Blocks for the next message; nothing once the other end is gone or broke the framing.
    std::optional<Message> receive();
    // Blocks until a message, or the other end's going, can be read; false when the channel broke.
    bool waitReadable();
    // Whether a message, or the other end's going, waits to be read. Any thread.
    bool readable() const;
    // Wakes a receive() blocked on another thread; the channel is finished after it.
    void shutDown();
    int socket() const { return socket_; }

private:
    bool readFully(std::byte* into, std::size_t length, int* fd);
    int socket_;
    std::mutex sending_;
};

} // namespace web
