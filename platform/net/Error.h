#pragma once

#include <string>

namespace net {

// Why an exchange ended without a usable reply. An HTTP error status is a reply, not an error,
// except for the block client, which accepts only 2xx replies holding JSON.
enum class ErrorCode {
    ConnectionFailed = 1,  // refused, unreachable host, name not resolved
    TimedOut = 2,
    Cancelled = 4,
    InvalidURL = 5,
    SecureConnectionFailed = 6, // TLS handshake or certificate check failed
    ConnectionLost = 7,         // the peer closed or reset the connection mid-exchange
    FileUnreadable = 8,         // a file part's path could not be read
    BadStatus = 9,              // block client: a status outside 200-299
    BadReply = 10,              // block client: the reply is not JSON
    ReplyTooLarge = 11,         // the reply's body passed the reply limit; none of it is kept
    RedirectRefused = 12,       // a redirect named an address of another scheme than http and https
    Other = 99,
};

struct Error {
    ErrorCode code = ErrorCode::Other;
    std::string message;
    // The HTTP status when `code` is BadStatus or BadReply, else 0.
    int statusCode = 0;
};

} // namespace net
