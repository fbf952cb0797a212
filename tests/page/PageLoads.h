#pragma once

#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

#include <unistd.h>

#include <cstddef>
#include <fstream>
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

// What the client holds resident now.
inline std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace page_test
