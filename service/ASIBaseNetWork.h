#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestDelegate.h"

#include <functional>
#include <map>
#include <memory>

// The version check of the personal centre. A call's block hears only the successful reply to
// that call's own request, on the main thread; failures call nothing.
class ASIBaseNetWork : public net::HttpRequestDelegate, public std::enable_shared_from_this<ASIBaseNetWork> {
public:
    using Block = std::function<void(const fnd::Value& reply)>;

    static std::shared_ptr<ASIBaseNetWork> shareASIBaseNet();

    void getCurrentVersion(Block block);

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    struct Pending {
        Block block;
        fnd::Value sentBody; // what the traffic measure counts
    };
    std::map<const net::HttpRequest*, Pending> pending_;
};
