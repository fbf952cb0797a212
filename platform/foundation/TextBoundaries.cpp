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
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
        ubrk_open(UBRK_CHARACTER, "", wide.data(), static_cast<int32_t>(wide.size()), &status), &ubrk_close);
    // Without the break rules the code points are still kept whole.
    if (U_FAILURE(status) || !characters)
        return utf16Prefix(text, units);
    // Forward from the start: going backwards, the break rules can misjudge a run of flags.
    const auto limit = static_cast<int32_t>(units);
    int32_t end = 0;
    for (int32_t next = ubrk_first(characters.get()); next != UBRK_DONE && next <= limit;
         next = ubrk_next(characters.get()))
        end = next;
    return utf16Prefix(text, static_cast<std::size_t>(end));
}

} // namespace fnd
