/*
 * Cuts text at the borders of characters as a reader sees them, found by ICU's break iterator.
 * Both functions first copy the text to UTF-16, because ICU gives borders as UTF-16 positions.
 * When ICU yields no iterator, both fall back to code point borders.
 */
#include "platform/foundation/Text.h"

#include <unicode/ubrk.h>

#include <cstdint>
#include <memory>

namespace fnd {

std::string utf16PrefixOfWholeCharacters(std::string_view text, std::size_t units)
{
    const std::u16string wide = toUtf16(text);
    if (wide.size() <= units)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads `wide` in place, so `wide` must outlive it and stay unchanged.
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
        ubrk_open(UBRK_CHARACTER, "", wide.data(), static_cast<int32_t>(wide.size()), &status), &ubrk_close);
    // Without the break rules the code points are still kept whole.
    if (U_FAILURE(status) || !characters)
        return utf16Prefix(text, units);
    // Forward from the start: going backwards, the break rules can misjudge a run of flags.
    const auto limit = static_cast<int32_t>(units);
    // Stays 0 when the first character alone is too long. For "a" and a flag of 4 units the
    // borders are 0, 1 and 5, so a limit of 3 keeps "a".
    int32_t end = 0;
    for (int32_t next = ubrk_first(characters.get()); next != UBRK_DONE && next <= limit;
         next = ubrk_next(characters.get()))
        end = next;
    return utf16Prefix(text, static_cast<std::size_t>(end));
}

std::vector<std::string> wholeCharacters(std::string_view text)
{
    std::vector<std::string> characters;
    const std::u16string wide = toUtf16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_CHARACTER, "", wide.data(), static_cast<int32_t>(wide.size()), &status), &ubrk_close);
    if (U_FAILURE(status) || !breaks) {
        // Without the break rules the code points are still kept whole.
        for (std::size_t at = 0; at < wide.size();) {
            // toUtf16 writes surrogates only in pairs, so a high one is enough to take two units.
            const std::size_t length = at + 1 < wide.size() && wide[at] >= 0xD800 && wide[at] <= 0xDBFF ? 2 : 1;
            characters.push_back(fromUtf16(std::u16string_view(wide).substr(at, length)));
            at += length;
        }
        return characters;
    }
    int32_t begin = ubrk_first(breaks.get());
    // Pieces are encoded from `wide`, so a bad input byte comes out as U+FFFD. An empty text gives
    // no pieces.
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; begin = end, end = ubrk_next(breaks.get()))
        characters.push_back(fromUtf16(std::u16string_view(wide).substr(static_cast<std::size_t>(begin),
                                                                       static_cast<std::size_t>(end - begin))));
    return characters;
}

} // namespace fnd
