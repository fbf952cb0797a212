#include "core/ColorString.h"

#include "platform/foundation/Text.h"

#include <cctype>

namespace {

// The leading hexadecimal digits of the pair; 0 when there are none.
unsigned readHexPair(std::string_view pair)
{
    unsigned value = 0;
    for (const char c : pair) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            break;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

} // namespace

gfx::Color colorWithHexString(std::string_view text)
{
    // Lengths count UTF-16 units, so a non-ASCII character is one character, not a pair of bytes.
    std::string hex = fnd::toUpper(fnd::trim(text));
    if (fnd::utf16Length(hex) < 6)
        return gfx::Color::white();
    if (hex.starts_with('#'))
        hex.erase(0, 1);
    if (fnd::utf16Length(hex) != 6)
        return gfx::Color::white();
    const auto component = [&hex](std::size_t index) {
        return static_cast<float>(readHexPair(fnd::utf16Substring(hex, index * 2, 2)));
    };
    return colorWithFloatRedGreenBlue(component(0), component(1), component(2));
}

gfx::Color colorWithFloatRedGreenBlue(float red, float green, float blue)
{
    return gfx::Color::fromRgb255(red, green, blue);
}

gfx::Image createColorImg(std::string_view text)
{
    return gfx::Image::filled(colorWithHexString(text));
}
