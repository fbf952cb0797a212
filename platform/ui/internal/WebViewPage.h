#pragma once

// Internal to platform/ui.

#include <string>
#include <string_view>
#include <vector>

namespace ui::internal {

// What the web view runs and asks about for a page besides its layout: its title, frames and
// inline scripts, as libxml2's HTML parser reads them (forgiving, as browsers are).
struct WebViewPage {
    std::string source;
    std::string baseURL;
    std::string title;
    // Addresses resolved against the base address.
    std::vector<std::string> frames;
    // The sources of the inline scripts, in document order.
    std::vector<std::string> scripts;

    static WebViewPage parse(std::string_view html, const std::string& baseURL);
};

// `reference` resolved against `base`; an address with a scheme of its own is kept exactly
// as written.
std::string resolveURL(const std::string& reference, const std::string& base);

} // namespace ui::internal
