/*
 * Cuts multipart and form-encoded request bodies into parts and name-value pairs, kept in the
 * order they were sent. A caller takes the boundary out of the content type with boundary() and
 * hands it to multipart(), which walks from delimiter to delimiter; urlEncoded() needs no such
 * step. The work is done on views into the caller's text, but what the public methods return owns
 * its bytes. No state is kept between calls.
 */
#include "tools/loopback/BodyParser.h"

#include <algorithm>
#include <cctype>

namespace loopback {

namespace {

// The cast to unsigned char is needed: std::tolower is undefined for the negative values that
// bytes above 127 become where char is signed.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into the same text and must not outlive it. A carriage return is dropped
// only at the end.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of `name` in a header such as `form-data; name="json"; filename="log.txt"`.
std::optional<std::string> headerParameter(std::string_view header, std::string_view name)
{
    // Starting at the first semicolon skips the leading value, such as form-data. `name` must be
    // given in lower case, as only the header's side is lowered.
    std::size_t position = 0;
    while ((position = header.find(';', position)) != std::string_view::npos) {
        ++position;
        auto rest = trim(header.substr(position));
        auto equals = rest.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (lower(trim(rest.substr(0, equals))) != name)
            continue;
        auto value = trim(rest.substr(equals + 1));
        if (value.starts_with('"')) {
            // For `"json"` the closing quote is at index 5, so 4 characters from index 1 are
            // taken. Without a closing quote the rest of the header is the value.
            auto close = value.find('"', 1);
            return std::string(value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1));
        }
        return std::string(value.substr(0, value.find(';')));
    }
    return std::nullopt;
}

// Gives -1 for a character that is no hex digit, which lets percentDecode() tell an escape from a
// stray percent sign.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> BodyParser::boundary(std::string_view contentType)
{
    if (!lower(contentType).starts_with("multipart/"))
        return std::nullopt;
    // Read from the original text, not the lowered copy, because a boundary is case-sensitive.
    return headerParameter(contentType, "boundary");
}

std::optional<std::vector<Part>> BodyParser::multipart(std::string_view body, std::string_view boundary)
{
    const std::string delimiter = "--" + std::string(boundary);
    auto position = body.find(delimiter);
    // With an empty boundary any "--" would count as a delimiter. Text before the first delimiter
    // is skipped.
    if (boundary.empty() || position == std::string_view::npos)
        return std::nullopt;
    std::vector<Part> parts;
    position += delimiter.size();
    // Each round begins with `position` just past a delimiter: "--" there ends the body, a line
    // break opens another part.
    while (true) {
        if (body.substr(position).starts_with("--"))
            return parts; // the closing delimiter
        if (!body.substr(position).starts_with("\r\n"))
            return std::nullopt;
        position += 2;
        auto headersEnd = body.find("\r\n\r\n", position);
        if (headersEnd == std::string_view::npos)
            return std::nullopt;
        Part part;
        auto headers = body.substr(position, headersEnd - position);
        std::size_t lineStart = 0;
        while (lineStart <= headers.size()) {
            auto lineEnd = headers.find("\r\n", lineStart);
            auto line = headers.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                                   : lineEnd - lineStart);
            auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                auto name = lower(trim(line.substr(0, colon)));
                auto value = trim(line.substr(colon + 1));
                if (name == "content-disposition") {
                    part.name = headerParameter(value, "name").value_or("");
                    // Has no value for a plain field, which keeps it apart from a part sent with
                    // an empty file name.
                    part.fileName = headerParameter(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = std::string(value);
                }
            }
            if (lineEnd == std::string_view::npos)
                break;
            lineStart = lineEnd + 2;
        }
        auto contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for with
        // it and left out of the content. Line breaks inside the content stay.
        auto next = body.find("\r\n" + delimiter, contentStart);
        // A body cut short gives nothing at all, not the parts read so far.
        if (next == std::string_view::npos)
            return std::nullopt;
        part.content = std::string(body.substr(contentStart, next - contentStart));
        parts.push_back(std::move(part));
        position = next + 2 + delimiter.size();
    }
}

Fields BodyParser::urlEncoded(std::string_view body)
{
    Fields fields;
    while (!body.empty()) {
        auto ampersand = body.find('&');
        // Pairs are split before decoding, so an escaped %26 or %3D stays inside its name or
        // value. `a=1&&b` gives a with "1" and b with an empty value; the empty pair is skipped.
        auto pair = body.substr(0, ampersand);
        if (!pair.empty()) {
            auto equals = pair.find('=');
            fields.emplace_back(percentDecode(pair.substr(0, equals)),
                                equals == std::string_view::npos ? std::string()
                                                                 : percentDecode(pair.substr(equals + 1)));
        }
        if (ampersand == std::string_view::npos)
            break;
        body.remove_prefix(ampersand + 1);
    }
    return fields;
}

std::string BodyParser::percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            // `%41` gives 4 * 16 + 1 = 65, the letter A. A malformed or cut-off escape is copied
            // as it stands.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace loopback
