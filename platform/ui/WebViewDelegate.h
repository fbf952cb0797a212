#pragma once

#include "platform/ui/URLRequest.h"
#include "platform/ui/WebViewError.h"

namespace ui {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Asked about every load of a web view, main page and frames alike, and told how the main
// page's loads go. Every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // False: the address is not loaded and the page shown stays.
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&, WebViewNavigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) { }
    // After the page's inline scripts have run.
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void webViewDidFailLoadWithError(WebView&, const WebViewError&) { }
};

} // namespace ui
