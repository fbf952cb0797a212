/*
 * Turns a URL path into a page to serve. page asks fileFor for a path under dir_ and reads that
 * file; if either step yields nothing, it answers with a generated page or a 404, depending on the
 * address's extension. dir_ is set once and both methods are const, so calls share no changing
 * state.
 */
#include "tools/sample-service/WebRoot.h"

#include "platform/foundation/FileManager.h"
#include "tools/sample-service/PlainSegment.h"

#include <algorithm>
#include <cctype>

namespace sample {

namespace {

// The extension is compared as written, so ".PNG" gets the fallback type at the end.
std::string contentTypeOf(const std::filesystem::path& path)
{
    auto extension = path.extension().string();
    if (extension == ".html" || extension == ".htm")
        return "text/html; charset=utf-8";
    if (extension == ".js")
        return "application/javascript; charset=utf-8";
    if (extension == ".css")
        return "text/css; charset=utf-8";
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".json")
        return "application/json; charset=utf-8";
    return "application/octet-stream";
}

} // namespace

WebRoot::WebRoot(std::filesystem::path dir)
    : dir_(std::move(dir))
{
}

std::optional<std::filesystem::path> WebRoot::fileFor(std::string_view urlPath) const
{
    std::filesystem::path path = dir_;
    bool folder = urlPath.empty() || urlPath.ends_with('/');
    std::size_t start = 0;
    while (start < urlPath.size()) {
        if (urlPath[start] == '/') {
            ++start;
            continue;
        }
        // For the last segment find gives npos, which min turns into the end of the path. Slashes
        // are skipped above, so "/a//b" has the segments "a" and "b".
        auto end = std::min(urlPath.find('/', start), urlPath.size());
        auto segment = urlPath.substr(start, end - start);
        if (!isPlainSegment(segment, "%~"))
            return std::nullopt;
        // A segment holds no slash. That matters because appending an absolute path would replace
        // dir_ instead of extending it.
        path /= std::string(segment);
        start = end;
    }
    // When touch is a folder, "/touch" and "/touch/" both lead to its index.html; with the final
    // slash the disk is not asked.
    if (folder || fnd::FileManager::defaultManager().isDirectory(path))
        path /= "index.html";
    return path;
}

WebRoot::Page WebRoot::page(std::string_view urlPath) const
{
    if (auto path = fileFor(urlPath)) {
        if (auto text = fnd::FileManager::defaultManager().textContents(*path))
            return { std::move(*text), contentTypeOf(*path) };
    }
    auto extension = std::filesystem::path(std::string(urlPath)).extension().string();
    // "/a/b" and "/a/b.html" go on to the small page with status 200, while "/a/b.css" gets the
    // 404.
    if (!extension.empty() && extension != ".html" && extension != ".htm" && !urlPath.ends_with('/'))
        return { "not found\n", "text/plain; charset=utf-8", 404 };
    auto address = escapeHtml(urlPath);
    return { "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>示例页面</title></head>\n"
             "<body><h1>示例页面</h1><p>"
                 + address + "</p>\n<p><a href=\"objc://back\">返回</a></p></body></html>\n",
             "text/html; charset=utf-8" };
}

std::string WebRoot::escapeHtml(std::string_view text)
{
    // Each character is looked at once, so the ampersand of an inserted entity is not escaped
    // again. The bytes of multi-byte UTF-8 characters pass through unchanged.
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace sample
