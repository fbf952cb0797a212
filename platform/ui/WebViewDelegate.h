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
    // After the page's inline scripts have run and its pictures and style sheets have come or
    // failed; a picture that has not answered after its request's time-out is not waited for.
    virtual void webViewDidFinishLoad(WebView&) { }
    // After the finish, each time the laid-out page's height changed (a picture or a style
    // sheet that came late): a screen sized to the page sizes itself again.
    virtual void webViewDidChangeContentHeight(WebView&) { }
    virtual void webViewDidFailLoadWithError(WebView&, const WebViewError&) { }
};

} // namespace ui
