/*
 * Works on addresses and text as plain strings, with no state kept between calls. Resolving a
 * reference splits it and its base into views, picks each part from one or the other, cleans the
 * path of dot segments and joins the parts again. Nothing is decoded, escaped or checked for being
 * well formed, so odd input passes through as text.
 */
#include "platform/web/WebViewPage.h"

#include <cctype>
#include <optional>

namespace web {

namespace {

// A reference split as RFC 3986 appendix B splits it; a part that is absent differs from one
// that is empty ("http://h?" has an empty query, "http://h" none).
struct Reference {
    // Views into the text given to split, which must outlive them.
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

Reference split(std::string_view text)
{
    Reference parts;
    // The fragment is cut first, then the query, as each may hold the marks looked for later:
    // "a#b?c" has the fragment "b?c" and no query.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(text.front()))
        && text.substr(0, colon).find('/') == std::string_view::npos) {
        bool valid = true;
        for (const char c : text.substr(0, colon))
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        // A colon after a valid name makes a scheme, so "localhost:80" splits into the scheme
        // "localhost" and the path "80".
        if (valid) {
            parts.scheme = text.substr(0, colon);
            text = text.substr(colon + 1);
        }
    }
    if (text.starts_with("//")) {
        const auto end = text.find('/', 2);
        parts.authority = text.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    parts.path = text;
    return parts;
}

// RFC 3986 section 5.2.4.
std::string withoutDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Two characters go, not three: the second slash has to begin the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // "/a/b/../c" has put out "/a/b" by now; "/b" is taken back, "/c" is left to read, and
            // "/a/c" results. A closing "/.." leaves "/", so "/a/b/.." ends as "/a/". With nothing
            // to take back, "/../x" gives "/x".
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search skips a leading slash, so each round takes at least one character and the
            // loop ends.
            const auto next = input.find('/', input.front() == '/' ? 1 : 0);
            output.append(input.substr(0, next));
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

} // namespace

std::string resolveURL(std::string_view reference, std::string_view base)
{
    const Reference r = split(reference);
    const Reference b = split(base);
    // Returned as written, dot segments included.
    if (r.scheme || !b.scheme)
        return std::string(reference);
    std::string path;
    std::optional<std::string_view> authority = r.authority;
    std::optional<std::string_view> query = r.query;
    if (r.authority) {
        path = withoutDotSegments(r.path);
    } else {
        authority = b.authority;
        if (r.path.empty()) {
            path = b.path;
            if (!query)
                query = b.query;
        } else if (r.path.front() == '/') {
            path = withoutDotSegments(r.path);
        } else {
            // Section 5.2.3: merged with the base's path up to its last segment.
            std::string merged;
            if (b.authority && b.path.empty()) {
                merged = "/" + std::string(r.path);
            } else {
                const auto slash = b.path.rfind('/');
                merged = std::string(slash == std::string_view::npos ? std::string_view() : b.path.substr(0, slash + 1));
                merged += r.path;
            }
            path = withoutDotSegments(merged);
        }
    }
    std::string result(*b.scheme);
    result += ':';
    if (authority) {
        result += "//";
        result += *authority;
    }
    result += path;
    if (query) {
        result += '?';
        result += *query;
    }
    // The base's fragment is never carried over.
    if (r.fragment) {
        result += '#';
        result += *r.fragment;
    }
    return result;
}

std::string originOf(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string origin(url.substr(0, url.find_first_of("/?#", scheme + 3)));
    for (char& c : origin)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

bool isWebAddress(std::string_view url)
{
    const auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        // Only the address is lowered, so a prefix must be given in lower case.
        for (std::size_t index = 0; index < prefix.size(); ++index) {
            if (std::tolower(static_cast<unsigned char>(url[index])) != prefix[index])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string collapsedWhiteSpace(std::string_view text)
{
    std::string result;
    bool space = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // Noted here and written only before a later character, so white space at either end
            // vanishes: " a \n b " gives "a b".
            space = !result.empty();
            continue;
        }
        if (space)
            result += ' ';
        space = false;
        result += c;
    }
    return result;
}

} // namespace web
