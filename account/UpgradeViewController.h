#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/WebViewDelegate.h"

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
// the web root's sign-in address. The page stays under the navigation bar, whose back button
// always leaves; pages of our own web host navigate the client through "objc://" commands.
class UpgradeViewController : public BaseViewController, public ui::WebViewDelegate {
public:
    enum Tag { kMemberUpgradeTag = 0, kTicksTag = 1 };

    // Evaluated in every page of our own web host once it has loaded: `jobclient`, whose
    // functions send the page's commands.
    static constexpr const char* kBridgeScript
        = "var jobclient =                  {finish: function () {document.location = \"objc://back\";},"
          "                          begincustom: function(){document.location = \"objc://begincustom\";},"
          "whoseeme: function(){document.location = \"objc://whoseeme\";},"
          "deliverlist: function(){document.location = \"objc://deliverlist\";},"
          "mycustomized: function(){document.location = \"objc://mycustomized\";},"
          "jobsearch: function(){document.location = \"objc://jobsearch\";} };";

    static std::shared_ptr<UpgradeViewController> create();

    // The web root's sign-in address for the page at `url`: the in-app page's ticketed address
    // with neither page flag set.
    static std::string loginAddress(const std::string& url, const std::string& ticks, const std::string& webRoot,
                                    const std::string& version);

    // Nothing until the view loads.
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    // The page's address as the service gave it; "" before.
    const std::string& url() const { return url_; }
    const std::string& ticks() const { return ticks_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Replies still awaited are dropped: the next appearance asks again.
    void viewWillDisappear(bool animated) override;
    // Asks for the page's address.
    void BdhDtmIShZYWTJbd() override;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    // Shows the network alert; the page stays as it is.
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // Commands are never loaded; they act only from a page of our own web host and only as a
    // whole command ("objc://back", not an address that merely ends in "back").
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

private:
    struct Sent {
        std::shared_ptr<net::HttpRequest> request;
        fnd::Value body;
    };

    void send(int tag, const char* method, const fnd::Value& parameters);
    void runCommand(const std::string& command);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<ui::WebView> web_;
    std::string url_;
    std::string ticks_;
    std::map<const net::HttpRequest*, Sent> sent_;
};
