#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestDelegate.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

// The shape of the client's two request singletons: an asynchronous request per call whose block
// hears only the successful reply to that call's own request, on the main thread, as the whole
// parsed reply; a failure, another code or an unknown tag calls nothing but the call's failure
// block, when it has one. Every completed exchange records its traffic.
class BlockReplyNet : public net::HttpRequestDelegate, public std::enable_shared_from_this<BlockReplyNet> {
public:
    using Block = std::function<void(const fnd::Value& reply)>;
    // Hears a call that brought no successful reply, on the main thread: `answered` is false
    // for a transport failure or an unreadable reply, true for a reply with another code. A
    // cancelled request calls nothing.
    using Failure = std::function<void(bool answered)>;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

protected:
    explicit BlockReplyNet(std::initializer_list<int> tags)
        : tags_(tags)
    {
    }
    // Sends `parameters` enciphered to `method` with `tag`; `block` hears its reply, `failed`
    // any other end.
    void send(std::string_view method, const fnd::Value& parameters, int tag, Block block, Failure failed = {});

private:
    struct Pending {
        Block block;
        Failure failed;
        fnd::Value sentBody; // what the traffic measure counts
    };
    std::vector<int> tags_;
    std::map<const net::HttpRequest*, Pending> pending_;
};
