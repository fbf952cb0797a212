#pragma once

// Internal to platform/web.

#include <string>
#include <string_view>
#include <vector>

namespace web {

// What the web view runs and asks about for a page besides its layout, read from the one tree
// the page was parsed into (the tree that is drawn): its title, frames and scripts.
struct WebViewPage {
    struct Script {
        // Empty for a script with a src.
        std::string text;
        // As written; empty for an inline script.
        std::string src;
    };

    std::string source;
    std::string baseURL;
    std::string title;
    // Addresses resolved against the base address.
    std::vector<std::string> frames;
    // In document order, inline and named alike.
    std::vector<Script> scripts;
};

// `reference` resolved against `base` as RFC 3986 (section 5.2) resolves a reference; an address
// with a scheme of its own, or any reference against an empty base or one with no scheme, is
// kept exactly as written.
std::string resolveURL(std::string_view reference, std::string_view base);

// An http or https address, the only kind a page is fetched from.
bool isWebAddress(std::string_view url);
// Its scheme, host and port, lower case; empty for an address without a scheme.
std::string originOf(std::string_view url);

// The text's white space collapsed, as a browser shows it: runs become one space, none at the
// ends.
std::string collapsedWhiteSpace(std::string_view text);

} // namespace web
