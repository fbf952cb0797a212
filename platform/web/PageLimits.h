#pragma once

#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/engine/WebViewTree.h"

#include <cstddef>

namespace web {

// The page's bounds that the client's side keeps as it fetches for the page.
struct PageLimits {
    static constexpr std::size_t importedStyleSheets = WebViewTreeLimits::importedStyleSheets;
    static constexpr std::size_t styleSheetBytes = WebViewDocument::styleSheetByteLimit;
    static constexpr std::size_t pageStyleSheetBytes = WebViewDocument::pageStyleSheetByteLimit;
};

} // namespace web
