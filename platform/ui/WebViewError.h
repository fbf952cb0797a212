#pragma once

#include <string>

namespace ui {

enum class WebViewErrorCode {
    // stopLoading, or another load took over.
    Cancelled,
    // An address the web view cannot fetch (a scheme other than http, https and about), or that
    // a redirect leads to.
    UnsupportedURL,
    // No reply: the connection failed or timed out.
    CannotConnect,
    // The page's process ended under it: it crashed, passed a limit of memory or time, or was
    // killed. A reload starts a fresh one.
    PageProcessGone,
};

// Why a page did not load.
struct WebViewError {
    WebViewErrorCode code = WebViewErrorCode::CannotConnect;
    std::string url;
    std::string message;
};

} // namespace ui
