#pragma once

#include <memory>

namespace net {

class HttpRequest;

// Told on the main thread how an asynchronous request ended; held weakly by the request.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;

    // A reply arrived, whatever its HTTP status.
    virtual void requestFinished(const std::shared_ptr<HttpRequest>& request) { (void)request; }
    // The exchange failed: transport error or time-out (never called after cancel()).
    virtual void requestFailed(const std::shared_ptr<HttpRequest>& request) { (void)request; }
};

} // namespace net
