#pragma once

#include "web/ShareWebViewController.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace ui {
class Button;
}

// The career-guidance page of the second tab. After every finished load it takes the article
// command the home screen left in the session (`dicJobGuide`), once, and opens its address.
// While it shows a page of another site, reached from its own, a "返回" button over the page
// leads back through the web view's history: the tab has no bar, and only our own pages carry
// a way back of their own.
class JobGuidVC : public ShareWebViewController {
public:
    static std::shared_ptr<JobGuidVC> create();

    // {"param": "article?param=<address>"} opens the address, when it is a page of our web
    // host, on the next turn of the main queue; any other command is ignored.
    void receivedSchemaURLOpenNSNotification(const fnd::Value& command);

    void viewDidLoad() override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void resetWebViewFrame() override;

    // Nothing until the view loads; hidden while the page shown is one of our web host's.
    const std::shared_ptr<ui::Button>& pageBackButton() const { return pageBack_; }

protected:
    gfx::Rect webFrame() override;

private:
    void updatePageBack();

    std::shared_ptr<ui::Button> pageBack_;
};
