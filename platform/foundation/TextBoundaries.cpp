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
    const auto limit = static_cast<int32_t>(units);
    int32_t end = ubrk_isBoundary(characters.get(), limit) ? limit : ubrk_preceding(characters.get(), limit);
    if (end == UBRK_DONE || end < 0)
        end = 0;
    return utf16Prefix(text, static_cast<std::size_t>(end));
}

} // namespace fnd
