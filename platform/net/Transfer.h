#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/Error.h"
#include "platform/net/FormData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One HTTP exchange as the transport sees it; shared by every request kind of this folder.
struct TransferSetup {
    std::string url;
    std::string method;   // empty: POST when a body or form is present, else GET
    HeaderList headers;
    fnd::Bytes body;
    std::optional<FormData> form; // replaces `body` when present
    double timeoutSeconds = 10;   // whole exchange; 0 or less: no limit
    // Bytes of reply body accepted; 0: the process's reply limit (see setReplyLimit).
    std::uint64_t maxReplyBytes = 0;
    // A longer reply is cut there rather than failed: its start is the reply.
    bool cutReplyAtMax = false;
    // Off: no cookie goes with it and none its replies set is kept, at any hop.
    bool cookies = true;
    // Set from any thread to abandon the exchange; it then ends with ErrorCode::Cancelled.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct TransferResult {
    int statusCode = 0;
    fnd::Bytes data;      // empty when `error` is set
    HeaderList headers;   // of the final response
    std::optional<Error> error;
    // Where the reply came from: the address asked, or where its redirects ended.
    std::string url;
    std::uint64_t bytesSent = 0;     // request body bytes
    std::uint64_t bytesReceived = 0; // response body bytes
    // The reply was longer than maxReplyBytes and `data` is its start (cutReplyAtMax).
    bool cut = false;
};

// HTTP header names compare without regard to case.
bool sameHeaderName(std::string_view a, std::string_view b);

// Runs the exchange on the calling thread and returns when it has ended.
TransferResult performTransfer(const TransferSetup& setup);
// The same, taking the setup over instead of copying it.
TransferResult performTransfer(TransferSetup&& setup);

// The most reply-body bytes an exchange accepts unless its setup says otherwise; a longer
// reply ends the exchange with ErrorCode::ReplyTooLarge. 16 MB until set. Safe from any thread.
inline constexpr std::uint64_t kDefaultReplyLimit = 16ull * 1024 * 1024;
void setReplyLimit(std::uint64_t bytes);
std::uint64_t replyLimit();

// For the end of the process: every exchange under way ends soon (a blocking one within about
// a second, when libcurl next reports progress) and every later one fails at its start, all
// with ErrorCode::Cancelled. resumeTransfers() lifts it again. Safe from any thread.
void stopAllTransfers();
void resumeTransfers();
bool transfersStopped();

} // namespace net
