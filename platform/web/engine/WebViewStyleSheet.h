#pragma once

// Internal to platform/web.

namespace web {

// The sheet every page is laid out over, a browser's usual defaults: which elements are
// blocks, list items, table parts or not shown at all, and the margins, sizes and colours of
// headings, paragraphs, lists, links, pictures and tables.
extern const char* const webViewUserAgentStyleSheet;

} // namespace web
