#pragma once

#include "web/ShareWebViewController.h"

#include <functional>
#include <memory>

// The web resume pages. The opener learns through popBack (called with true) that the page
// closed itself. A page of the web host opens the resume overview with "objc://toColumn";
// no "objc://" address is ever loaded.
class SumeWebView : public ShareWebViewController {
public:
    static std::shared_ptr<SumeWebView> create();

    const std::function<void(bool)>& popBack() const { return popBack_; }
    void setPopBack(std::function<void(bool)> popBack) { popBack_ = std::move(popBack); }

    // Pops the page, then calls popBack with true when one is set.
    void closePage();

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;

private:
    std::function<void(bool)> popBack_;
};
