/*
 * Measures, cuts, searches and converts UTF-8 text while counting in UTF-16 units. Code that must
 * know characters calls characterAt, which decodes one character and tells how many bytes to step.
 * Cuts turn unit locations into byte offsets with two boundary scans, then slice the original
 * bytes, so nothing is re-encoded. The way back from code points to bytes is appendUtf8.
 * Splitting, joining, replacing and percent escaping work on plain bytes. No state is kept between
 * calls.
 */
#include "platform/foundation/Text.h"

#include <array>
#include <limits>

namespace fnd {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Character {
    char32_t codePoint;
    // At least 1, even for a bad byte, so a loop that adds it to its offset moves on and ends.
    std::size_t bytes;
};

// The bounds default to the full continuation range; characterAt narrows them for the second byte
// after certain lead bytes.
bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The character starting at `offset`; an invalid or truncated sequence is one byte of U+FFFD.
Character characterAt(std::string_view text, std::size_t offset)
{
    // Needs `offset` < text.size(): byte 0 is read unchecked, and later bytes only once
    // `remaining` shows that they exist.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    std::size_t remaining = text.size() - offset;
    unsigned char b0 = byte(0);
    if (b0 < 0x80)
        return {b0, 1};
    // C0 and C1 are left out because they could only start an overlong form of a code below 0x80.
    // They reach the last return, as do stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (remaining >= 2 && isContinuation(byte(1)))
            return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
        // Only the lead byte is used up, so a good character right after it is still read: C3 41
        // gives U+FFFD, then "A".
        return {kReplacement, 1};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a lower second byte would be an overlong form of a code below U+0800; after ED
        // a higher one would be a surrogate (ED A0 80 would give U+D800).
        unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = b0 == 0xED ? 0x9F : 0xBF;
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
        if (remaining >= 3 && isContinuation(byte(1), low, high) && isContinuation(byte(2)))
            return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)), 3};
        return {kReplacement, 1};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 a second byte below 90 would give a code under U+10000; after F4 one above 8F
        // would pass U+10FFFF.
        unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (remaining >= 4 && isContinuation(byte(1), low, high) && isContinuation(byte(2))
            && isContinuation(byte(3)))
            return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12)
                                          | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F)),
                    4};
        return {kReplacement, 1};
    }
    return {kReplacement, 1};
}

std::size_t unitsOf(char32_t codePoint)
{
    return codePoint >= 0x10000 ? 2 : 1;
}

// Byte offset of the first character boundary at or after `location`.
std::size_t boundaryAtOrAfter(std::string_view text, std::size_t location)
{
    std::size_t offset = 0;
    std::size_t units = 0;
    // Steps over a whole character even when `location` lies inside its pair: in "a😀" location 2
    // gives byte 5. The scan starts at byte 0 on each call, so calling this in a loop over a long
    // text is slow.
    while (offset < text.size() && units < location) {
        Character c = characterAt(text, offset);
        units += unitsOf(c.codePoint);
        offset += c.bytes;
    }
    return offset;
}

// Byte offset of the last character boundary at or before `location`.
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t location)
{
    std::size_t offset = 0;
    std::size_t units = 0;
    while (offset < text.size()) {
        Character c = characterAt(text, offset);
        // Tested before stepping, so a character that would pass `location` is left out: in "a😀"
        // location 2 gives byte 1.
        if (units + unitsOf(c.codePoint) > location)
            break;
        units += unitsOf(c.codePoint);
        offset += c.bytes;
    }
    return offset;
}

struct ByteRange {
    std::size_t begin;
    std::size_t end;
};

ByteRange byteRange(std::string_view text, std::size_t location, std::size_t length)
{
    // Held at the maximum instead of wrapping: a huge `length` then means "to the end", where a
    // wrapped sum would give a small end.
    std::size_t endLocation = length > std::numeric_limits<std::size_t>::max() - location
        ? std::numeric_limits<std::size_t>::max()
        : location + length;
    std::size_t begin = boundaryAtOrAfter(text, location);
    std::size_t end = boundaryAtOrBefore(text, endLocation);
    // An empty range inside a pair has its edges crossed: location 2, length 0 in "a😀" gives begin
    // 5 and end 1. Raising the end to `begin` keeps the range empty, and callers can subtract
    // without underflow.
    return {begin, end < begin ? begin : end};
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    // Replaced before the length is chosen, so the bytes appended are valid UTF-8 for any input
    // value.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = kReplacement;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC is cut into 2, 02 and 2C, giving E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

int hexDigitValue(char c)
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

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        Character c = characterAt(text, offset);
        units += unitsOf(c.codePoint);
        offset += c.bytes;
    }
    return units;
}

std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length)
{
    ByteRange range = byteRange(text, location, length);
    return std::string(text.substr(range.begin, range.end - range.begin));
}

std::string utf16SubstringFrom(std::string_view text, std::size_t location)
{
    // A location past the end gives text.size(), for which substr returns an empty text; a larger
    // offset would throw.
    return std::string(text.substr(boundaryAtOrAfter(text, location)));
}

std::string utf16Prefix(std::string_view text, std::size_t units)
{
    return std::string(text.substr(0, boundaryAtOrBefore(text, units)));
}

std::string utf16Shortened(std::string_view text, std::size_t units)
{
    // Every UTF-16 unit takes at least one UTF-8 byte: a text of few bytes fits as it is.
    if (text.size() <= units)
        return std::string(text);
    std::string prefix = utf16Prefix(text, units);
    // A text with more bytes than `units` may still fit, and only the cut shows it: "éé" has 4
    // bytes but 2 units, so with a limit of 2 it comes back without the ellipsis.
    if (prefix.size() == text.size())
        return prefix;
    return prefix + "\u2026";
}

std::string utf16Replace(std::string_view text, std::size_t location, std::size_t length,
                         std::string_view replacement)
{
    // An insertion point inside a surrogate pair moves to just after that character.
    ByteRange range = byteRange(text, location, length);
    std::string result;
    result.reserve(text.size() - (range.end - range.begin) + replacement.size());
    result.append(text.substr(0, range.begin));
    result.append(replacement);
    result.append(text.substr(range.end));
    return result;
}

std::optional<std::size_t> utf16Find(std::string_view text, std::string_view needle,
                                     std::size_t fromLocation)
{
    std::size_t offset = 0;
    std::size_t units = 0;
    // Moves the byte offset and its unit count forward together and never back, so the count at a
    // match needs no new scan from the start.
    auto advanceTo = [&](std::size_t target) {
        while (offset < target) {
            Character c = characterAt(text, offset);
            units += unitsOf(c.codePoint);
            offset += c.bytes;
        }
    };
    advanceTo(boundaryAtOrAfter(text, fromLocation));
    for (std::size_t searchFrom = offset;;) {
        // The search is by bytes and the units are caught up at each hit: "b" in "😀b" is found at
        // byte 4 and reported as location 2.
        std::size_t found = text.find(needle, searchFrom);
        if (found == std::string_view::npos)
            return std::nullopt;
        advanceTo(found);
        // A match that starts inside a character (possible only with invalid UTF-8) is no match.
        if (offset == found)
            return units;
        // Goes on by one byte, because `offset` has already passed `found` and a good match may
        // start anywhere from the next byte on.
        searchFrom = found + 1;
    }
}

std::size_t byteOffsetOfUtf16Location(std::string_view text, std::size_t location)
{
    return boundaryAtOrAfter(text, location);
}

std::u16string toUtf16(std::string_view text)
{
    std::u16string result;
    // Enough for any input: no character yields more units than it has bytes.
    result.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        Character c = characterAt(text, offset);
        if (c.codePoint >= 0x10000) {
            // The 20 bits left after the subtraction are shared by the two halves: U+1F600 leaves
            // 0xF600, giving D83D and DE00.
            char32_t v = c.codePoint - 0x10000;
            result += static_cast<char16_t>(0xD800 + (v >> 10));
            result += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            result += static_cast<char16_t>(c.codePoint);
        }
        offset += c.bytes;
    }
    return result;
}

std::string fromUtf16(std::u16string_view text)
{
    std::string result;
    // An upper bound: a single unit gives at most three bytes, and a pair gives four for its two
    // units.
    result.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Stepping `i` here uses up the low half, so the loop doesn't read it again as a lone
            // surrogate. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            char32_t low = text[++i];
            appendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendUtf8(result, unit); // a lone surrogate becomes U+FFFD there
        }
    }
    return result;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        Character c = characterAt(text, offset);
        // The size is tested too because a U+FFFD really present in the text is valid and takes
        // three bytes; only a bad byte gives it with size 1.
        if (c.codePoint == kReplacement && c.bytes == 1)
            return false;
        offset += c.bytes;
    }
    return true;
}

std::string utf8FromCodePoint(char32_t codePoint)
{
    std::string result;
    appendUtf8(result, codePoint);
    return result;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // The range that starts at U+2000 ends at U+200A, so the zero-width space U+200B does not
    // count.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

std::string trim(std::string_view text)
{
    // text.size() means "nothing found yet", as no character starts there. Blank text leaves
    // `begin` at or past `end` and gives an empty result.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        Character c = characterAt(text, offset);
        if (!isWhitespaceOrNewline(c.codePoint)) {
            if (begin == text.size())
                begin = offset;
            // Moved at every character that is not white space, so inner spaces stay: " a b "
            // gives begin 1 and end 4, hence "a b".
            end = offset + c.bytes;
        }
        offset += c.bytes;
    }
    if (begin >= end)
        return {};
    return std::string(text.substr(begin, end - begin));
}

bool isBlank(std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        Character c = characterAt(text, offset);
        // A bad byte reads as U+FFFD, which is not white space, so a text holding one is not
        // blank.
        if (!isWhitespaceOrNewline(c.codePoint))
            return false;
        offset += c.bytes;
    }
    return true;
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    // An empty separator would be found at `start` again and again, and the loop would never end.
    if (separator.empty())
        return {std::string(text)};
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            // After a separator at the very end, `start` equals text.size() and this adds the
            // last, empty field.
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(parts[i]);
    }
    return result;
}

std::string percentEncode(std::string_view text, std::string_view allowed)
{
    std::array<bool, 128> isAllowed {};
    for (char c : allowed) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes of non-ASCII characters in `allowed` are passed over, as they would index beyond
        // the table.
        if (byte < 128)
            isAllowed[byte] = true;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Made unsigned because a negative char would break the table index and the shift below.
        // Each byte is escaped by itself: "é" becomes %C3%A9.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128 && isAllowed[byte]) {
            result += c;
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        }
    }
    return result;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end gives nothing.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexDigitValue(text[i + 1]);
        int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result += static_cast<char>((high << 4) | low);
        i += 2;
    }
    // Checked once the whole text is decoded, since one character may be spread over several
    // escapes: %C3 alone is invalid, %C3%A9 is "é".
    if (!isValidUtf8(result))
        return std::nullopt;
    return result;
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}

bool contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement)
{
    // Without this an empty target would match at `start` forever.
    if (target.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t found = text.find(target, start);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(replacement);
        // Goes on behind the match in the input, so matches do not overlap: "aa" replaced by "b"
        // in "aaa" gives "ba".
        start = found + target.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string toLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Bytes of non-ASCII characters are outside this range, so multi-byte sequences pass
        // unchanged and the length stays the same.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string toUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

} // namespace fnd
