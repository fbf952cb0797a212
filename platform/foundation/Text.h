#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts are UTF-8. Lengths, locations and ranges that the client counts are in UTF-16 code
// units, as the phone counts them: a character outside the Basic Multilingual Plane counts 2.
//
// Ranges never split a character. A range edge that falls between the two units of a
// surrogate pair is NARROWED: the start moves forward past that character and the end moves
// back before it, so a range keeps only the characters that lie wholly inside it and a cut to
// N units never yields more than N units. Locations and lengths past the end are clamped.
//
// Invalid UTF-8 is read one byte at a time, each bad byte as U+FFFD (one unit); functions that
// return slices of the input keep those bytes unchanged.
namespace fnd {

// The URL query allowed set: letters, digits and -._~!$&'()*+,;=:@/?
inline constexpr std::string_view kUrlQueryAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?";
// Unreserved characters only: a value placed inside a query keeps its & = + / ? escaped.
inline constexpr std::string_view kUrlUnreservedAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

std::size_t utf16Length(std::string_view text);
std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length);
// The text from `location` (UTF-16 units) to its end.
std::string utf16SubstringFrom(std::string_view text, std::size_t location);
// At most `units` UTF-16 units from the start: the whole text when it is shorter.
std::string utf16Prefix(std::string_view text, std::size_t units);
// At most `units` UTF-16 units from the start, ending between two characters as a person sees
// them (grapheme clusters, by the Unicode rules): a joined emoji, a flag or a letter with its
// accents is kept whole or left out whole, never split.
std::string utf16PrefixOfWholeCharacters(std::string_view text, std::size_t units);
// The text cut into characters as a person sees them (grapheme clusters, as above), in order;
// together they are the whole text.
std::vector<std::string> wholeCharacters(std::string_view text);
// The text whole when it has at most `units` UTF-16 units, else its first `units` units
// followed by "…" (so `units` + 1 in all). For texts from outside shown whole, such as alerts.
std::string utf16Shortened(std::string_view text, std::size_t units);
// The text with the range [location, location + length) replaced; an empty range inserts.
std::string utf16Replace(std::string_view text, std::size_t location, std::size_t length,
                         std::string_view replacement);
// UTF-16 location of the first `needle` at or after `fromLocation`; nothing when absent.
// An empty needle is found at `fromLocation` (clamped).
std::optional<std::size_t> utf16Find(std::string_view text, std::string_view needle,
                                     std::size_t fromLocation = 0);
// UTF-8 byte offset of a UTF-16 location, narrowed forward as above and clamped to the end.
std::size_t byteOffsetOfUtf16Location(std::string_view text, std::size_t location);

std::u16string toUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view text);
bool isValidUtf8(std::string_view text);
// One character as UTF-8; a surrogate or a value past U+10FFFF gives U+FFFD.
std::string utf8FromCodePoint(char32_t codePoint);

// Unicode white space and newlines (categories Zs, Zl, Zp, U+0009 to U+000D, U+0085), so the
// ideographic space U+3000 and the no-break space U+00A0 count.
bool isWhitespaceOrNewline(char32_t codePoint);
std::string trim(std::string_view text);
// True when the text is empty or only white space and newlines.
bool isBlank(std::string_view text);

// Fields between separators, empty fields kept: "wo|" gives "wo" and "". An empty text gives
// one empty field; an empty separator gives the whole text as one field.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// Every byte of the UTF-8 text whose character is not in `allowed` becomes %XX (upper-case
// hex); non-ASCII bytes are always escaped, and so is "%" unless `allowed` names it.
std::string percentEncode(std::string_view text, std::string_view allowed = kUrlQueryAllowed);
// Nothing when a "%" is not followed by two hex digits or the decoded bytes are not UTF-8.
// "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view needle);
// Every occurrence of `target`, left to right, without rescanning replacements; an empty
// target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);
std::string toLower(std::string_view text); // ASCII letters only
std::string toUpper(std::string_view text); // ASCII letters only

} // namespace fnd
