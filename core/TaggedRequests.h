#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace net {
class HttpRequest;
class HttpRequestDelegate;
}

// A screen's own enciphered service requests, told apart by their tag: those still on their way
// (with the body each sent, for the traffic count) and the latest of each tag, the only one whose
// reply counts. Cancels what is still on its way when it goes. Main thread only.
class TaggedRequests {
public:
    TaggedRequests() = default;
    ~TaggedRequests();
    TaggedRequests(const TaggedRequests&) = delete;
    TaggedRequests& operator=(const TaggedRequests&) = delete;

    // Enciphers parameters for method, starts the request with tag and makes it the latest of
    // its tag; the delegate hears of it on the main thread.
    void send(std::weak_ptr<net::HttpRequestDelegate> delegate, int tag, std::string_view method,
              const fnd::Value& parameters);
    // A request has come back (finished, else failed): forgets it, counts the traffic of a
    // finished one of ours, and gives its tag when it was the latest of that tag, which it
    // then no longer is. Nothing for a request not ours or overtaken.
    std::optional<int> settle(const net::HttpRequest& request, bool finished);
    // Cancels and forgets every request.
    void cancelAll();

    // A latest request of some tag is still on its way.
    bool waiting() const { return !latest_.empty(); }
    bool waiting(int tag) const;

private:
    std::map<const net::HttpRequest*, std::pair<std::shared_ptr<net::HttpRequest>, fnd::Value>> pending_;
    std::map<int, const net::HttpRequest*> latest_;
};
