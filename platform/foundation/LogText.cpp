#include "platform/foundation/LogText.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace fnd {

namespace {

enum class Escapes { Line, Address };

constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kCutMark = "...";

// The length of the UTF-8 character at `at`, or 0 when the bytes there are not one.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1
        : lead >= 0xC2 && lead <= 0xDF     ? 2
        : lead >= 0xE0 && lead <= 0xEF     ? 3
        : lead >= 0xF0 && lead <= 0xF4     ? 4
                                           : 0;
    if (length == 0 || length > text.size() - at || !isValidUtf8(text.substr(at, length)))
        return 0;
    return length;
}

char32_t codePointOf(std::string_view character)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

// What a terminal or a log viewer may act on rather than show: it could end the line, move the
// cursor, or turn the text that follows around.
bool actsRatherThanShows(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028
        || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& out, std::uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

int hexDigit(char c)
{
    const auto at = kHex.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The byte that a "%XX" at `at` spells, or -1 when none stands there.
int escapedByteAt(std::string_view text, std::size_t at)
{
    if (at + 3 > text.size() || text[at] != '%')
        return -1;
    const int high = hexDigit(text[at + 1]);
    const int low = hexDigit(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length of the address's own escapes at `at` that the log keeps together: the run of
// "%XX" that spells one UTF-8 character, else the one "%XX"; 0 when no escape stands there.
// Cut inside it, an address would end in a stray "%E" or in half a character.
std::size_t escapeRunLength(std::string_view text, std::size_t at)
{
    const int lead = escapedByteAt(text, at);
    if (lead < 0)
        return 0;
    const std::size_t bytes = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                     ? 3
        : lead >= 0xF0 && lead <= 0xF4                     ? 4
                                                           : 1;
    std::string character(1, static_cast<char>(lead));
    for (std::size_t i = 1; i < bytes; ++i) {
        const int next = escapedByteAt(text, at + 3 * i);
        if (next < 0)
            return 3;
        character += static_cast<char>(next);
    }
    return bytes == 1 || isValidUtf8(character) ? 3 * bytes : 3;
}

// The text's next character (or lone byte, when what is there is not UTF-8) as the log writes it;
// in an address, an escape of its own, or the run of them that spells one character.
std::string_view nextPiece(std::string_view text, std::size_t at, Escapes escapes, std::string& escaped, std::size_t& length)
{
    if (escapes == Escapes::Address) {
        length = escapeRunLength(text, at);
        if (length > 0)
            return text.substr(at, length);
    }
    length = characterLength(text, at);
    const bool invalid = length == 0;
    if (invalid)
        length = 1;
    const std::string_view character = text.substr(at, length);
    const char32_t c = invalid ? 0 : codePointOf(character);
    const bool escape = invalid || actsRatherThanShows(c) || (escapes == Escapes::Line ? c == '\\' : c == ' ');
    if (!escape)
        return character;
    escaped.clear();
    if (escapes == Escapes::Address) {
        for (const char byte : character) {
            escaped += '%';
            appendHex(escaped, static_cast<unsigned char>(byte), 2);
        }
        escaped = toUpper(escaped);
    } else if (c == '\n' || c == '\r' || c == '\t' || c == '\\') {
        escaped = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : "\\\\";
    } else if (invalid || c < 0x80) {
        escaped = "\\x";
        appendHex(escaped, invalid ? static_cast<unsigned char>(character[0]) : c, 2);
    } else {
        escaped = "\\u";
        appendHex(escaped, c, 4);
    }
    return escaped;
}

// `text` escaped, at most `maxBytes` bytes: a longer text is cut between two characters (never
// inside a character or an escape) and ends in the mark of its cut.
std::string escapedWithin(std::string_view text, Escapes escapes, std::size_t maxBytes)
{
    std::string out;
    std::string escaped;
    std::size_t length = 0;
    // Where the text may be cut and still hold the mark of its cut.
    std::size_t cutAt = 0;
    for (std::size_t at = 0; at < text.size(); at += length) {
        const std::string_view piece = nextPiece(text, at, escapes, escaped, length);
        if (piece.size() > maxBytes - out.size()) {
            out.resize(cutAt);
            out += kCutMark.substr(0, maxBytes - cutAt);
            return out;
        }
        out += piece;
        if (out.size() + kCutMark.size() <= maxBytes)
            cutAt = out.size();
    }
    return out;
}

// The path with each segment's parameters (";jsessionid=...") shown as ";...": a server may keep
// the session there, as in the query.
std::string withoutPathParameters(std::string_view path)
{
    std::string out;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t parameters = path.find(';', at);
        if (parameters == std::string_view::npos) {
            out += path.substr(at);
            break;
        }
        out += path.substr(at, parameters - at);
        out += ";...";
        at = std::min(path.find('/', parameters), path.size());
    }
    return out;
}

bool isWebAddress(std::string_view url)
{
    const std::string start = toLower(url.substr(0, 8));
    return hasPrefix(start, "http://") || hasPrefix(start, "https://");
}

} // namespace

namespace {

// What follows a web address's "//" (or a relative address's start) as the log shows it. A user
// part may hold an unencoded "/", "?" or "#" that a reader takes for its end: an "@" past the
// first of them leaves no way to tell the user part from the rest, so all up to the last "@" is
// lost, marked as "...@".
std::string afterSchemeForTheLog(std::string_view start, std::string_view rest)
{
    const std::size_t at = rest.rfind('@');
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string shown(start);
    if (at != std::string_view::npos) {
        if (at > authorityEnd)
            shown += "...@";
        rest.remove_prefix(at + 1);
    }
    const std::size_t end = std::min(rest.find_first_of("?#"), rest.size());
    const std::string_view query = end < rest.size() ? (rest[end] == '?' ? "?..." : "#...") : "";
    const std::string_view kept = rest.substr(0, end);
    const std::size_t hostEnd = std::min(kept.find('/'), kept.size());
    shown += std::string(kept.substr(0, hostEnd)) + withoutPathParameters(kept.substr(hostEnd));
    return escapedWithin(shown, Escapes::Address, kAddressLogBytes - query.size()) + std::string(query);
}

bool readsAsScheme(std::string_view url)
{
    const auto colon = url.find(':');
    return colon != std::string_view::npos && colon > 0 && colon <= 32 && std::isalpha(static_cast<unsigned char>(url[0]))
        && std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
}

} // namespace

std::string addressForTheLog(std::string_view url)
{
    if (!isWebAddress(url))
        return readsAsScheme(url) ? toLower(url.substr(0, url.find(':') + 1)) + "..." : "an address that does not read as one";
    const std::size_t hostStart = url.find("://") + 3;
    return afterSchemeForTheLog(url.substr(0, hostStart), url.substr(hostStart));
}

std::string argumentForTheLog(std::string_view text)
{
    if (readsAsScheme(text))
        return addressForTheLog(text);
    const std::size_t start = text.starts_with("//") ? 2 : 0;
    return afterSchemeForTheLog(text.substr(0, start), text.substr(start));
}

std::string oneLogLine(std::string_view text, std::size_t maxBytes)
{
    return escapedWithin(text, Escapes::Line, maxBytes);
}

} // namespace fnd
