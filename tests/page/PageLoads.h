#pragma once

#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

#include <vector>

namespace page_test {

// What a web view told of its loads: how many finished, and each failure.
class PageLoads : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView&) override { ++finishes; }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError& error) override { failures.push_back(error); }
    int finishes = 0;
    std::vector<ui::WebViewError> failures;
};

} // namespace page_test
