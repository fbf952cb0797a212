#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The web root's pages: files under a folder ("/touch/zt/zdlm/" is
// "<dir>/touch/zt/zdlm/index.html"), and a small page of its own for any other address, so
// that every page a screen opens shows something. Thread-safe.
class WebRoot {
public:
    struct Page {
        std::string body;
        std::string contentType;
        int status = 200;
    };

    explicit WebRoot(std::filesystem::path dir);

    // The file of a URL path; nothing for a path with an empty, "." or ".." segment or a
    // character outside letters, digits and "_-.%~".
    std::optional<std::filesystem::path> fileFor(std::string_view urlPath) const;
    // The file when there is one; else, for an address of a page (no extension, or .html), the
    // small page naming it, and for any other file 404.
    Page page(std::string_view urlPath) const;

    static std::string escapeHtml(std::string_view text);

private:
    std::filesystem::path dir_;
};

} // namespace sample
