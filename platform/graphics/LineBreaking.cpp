#include "platform/graphics/LineBreaking.h"

#include <algorithm>
#include <array>

namespace gfx {

namespace {

template <std::size_t N>
constexpr std::array<char32_t, N> sorted(std::array<char32_t, N> characters)
{
    std::sort(characters.begin(), characters.end());
    return characters;
}

// Closing brackets and quotes, stops, commas, colons, marks of interval, iteration and
// prolonged sound, and the small kana, in their ASCII and full-width forms.
constexpr auto noLineStart = sorted(std::to_array<char32_t>({
    U'!', U'%', U')', U',', U'.', U':', U';', U'?', U']', U'}', U'\u00B7', U'\u2019', U'\u201D', U'\u2025',
    U'\u2026', U'\u3001', U'\u3002', U'\u3005', U'\u3009', U'\u300B', U'\u300D', U'\u300F', U'\u3011',
    U'\u3015', U'\u3017', U'\u3019', U'\u301B', U'\u301C', U'\u3041', U'\u3043', U'\u3045', U'\u3047',
    U'\u3049', U'\u3063', U'\u3083', U'\u3085', U'\u3087', U'\u30A1', U'\u30A3', U'\u30A5', U'\u30A7',
    U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5', U'\u30E7', U'\u30FB', U'\u30FC', U'\uFF01', U'\uFF05',
    U'\uFF09', U'\uFF0C', U'\uFF0E', U'\uFF1A', U'\uFF1B', U'\uFF1F', U'\uFF3D', U'\uFF5D', U'\uFF5E'}));

// Opening brackets and quotes, and the currency signs that stand before their amount.
constexpr auto noLineEnd = sorted(std::to_array<char32_t>({
    U'$', U'(', U'[', U'{', U'\u00A5', U'\u2018', U'\u201C', U'\u3008', U'\u300A', U'\u300C', U'\u300E',
    U'\u3010', U'\u3014', U'\u3016', U'\u3018', U'\u301A', U'\uFF04', U'\uFF08', U'\uFF3B', U'\uFF5B',
    U'\uFFE1', U'\uFFE5'}));

} // namespace

bool mayNotStartLine(char32_t character)
{
    return std::binary_search(noLineStart.begin(), noLineStart.end(), character);
}

bool mayNotEndLine(char32_t character)
{
    return std::binary_search(noLineEnd.begin(), noLineEnd.end(), character);
}

} // namespace gfx
