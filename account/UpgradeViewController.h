#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <string>

namespace net {
class HttpRequest;
}

namespace ui {
class WebView;
}

// The membership page. Each time it is about to be shown it asks the service for the page's
// address, then for a web sign-in ticket of the signed-in user, and enters the page through
// the web root's sign-in address.
class UpgradeViewController : public BaseViewController {
public:
    enum Tag { kMemberUpgradeTag = 0, kTicksTag = 1 };

    static std::shared_ptr<UpgradeViewController> create();

    // Nothing until the view loads.
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    // The page's address as the service gave it; "" before.
    const std::string& url() const { return url_; }
    const std::string& ticks() const { return ticks_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Asks for the page's address.
    void BdhDtmIShZYWTJbd() override;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    // Leaves the page as it is.
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    void send(int tag, const char* method, const fnd::Value& parameters);

    std::shared_ptr<ui::WebView> web_;
    std::string url_;
    std::string ticks_;
    std::map<const net::HttpRequest*, fnd::Value> sent_;
};
