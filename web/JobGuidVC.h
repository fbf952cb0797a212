#pragma once

#include "web/ShareWebViewController.h"
#include "platform/foundation/Value.h"

#include <memory>

// The career-guidance page of the second tab. After every finished load it takes the article
// command the home screen left in the session (`dicJobGuide`), once, and opens its address.
class JobGuidVC : public ShareWebViewController {
public:
    static std::shared_ptr<JobGuidVC> create();

    // {"param": "article?param=<address>"} opens the address, when it is a page of our web
    // host, on the next turn of the main queue; any other command is ignored.
    void receivedSchemaURLOpenNSNotification(const fnd::Value& command);

    void viewDidLoad() override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void resetWebViewFrame() override;

protected:
    gfx::Rect webFrame() override;
};
