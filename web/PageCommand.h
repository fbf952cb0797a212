#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {
class WebView;
struct URLRequest;
}

// The "objc://" addresses through which our web pages ask the client for something, read the
// way the pages write them: the page pastes its values in unescaped, so a value runs up to the
// next occurrence of its own key or to the end of the address.
class PageCommand {
public:
    static constexpr std::string_view kScheme = "objc://";

    static bool isCommand(std::string_view address) { return address.starts_with(kScheme); }
    // The whole command name, from the scheme up to the first "?": "objc://back?x" gives
    // "back". Nothing for an address of any other scheme.
    static std::optional<std::string> name(std::string_view address);

    // The text between the first `key` and its next occurrence (or the end).
    static std::optional<std::string> pieceAfter(std::string_view address, std::string_view key);
    // The text after the last `key`.
    static std::optional<std::string> textAfterLast(std::string_view address, std::string_view key);
    // The text between the first `from` and the next `to` after it; nothing when either is missing.
    static std::optional<std::string> textBetween(std::string_view address, std::string_view from,
                                                  std::string_view to);
    // Percent escapes read as UTF-8; nothing for nothing or for escapes that do not decode.
    static std::optional<std::string> decoded(const std::optional<std::string>& text);

    // A navigation of the page itself, not of a frame inside it.
    static bool isTopFrame(const ui::URLRequest& request);
    // A page may drive the client only from its top frame and only while the page shown is
    // one of our web host's.
    static bool mayCommand(const ui::WebView& web, const ui::URLRequest& request);
};
