/*
 * Converts between straight colour components and premultiplied ARGB words. Packing rounds to 8
 * bits, so a round trip is approximate, the more so at low alpha.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

std::uint32_t channel(double value)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

Color Color::fromRgb255(double red, double green, double blue, double alpha)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

Color Color::fromWhite(double white, double alpha)
{
    return {white, white, white, alpha};
}

std::uint32_t Color::premultipliedArgb() const
{
    const double a = std::clamp(alpha, 0.0, 1.0);
    // Opaque red with alpha 0.5 packs as 0x80800000.
    return channel(a) << 24 | channel(red * a) << 16 | channel(green * a) << 8 | channel(blue * a);
}

Color Color::fromPremultipliedArgb(std::uint32_t pixel)
{
    const double a = (pixel >> 24 & 0xff) / 255.0;
    // Without alpha the colour cannot be recovered, and the division below would be by zero.
    if (a == 0)
        return clear();
    // The cap covers pixels whose component exceeds their alpha.
    auto straight = [a](std::uint32_t c) { return std::min(1.0, c / 255.0 / a); };
    return {straight(pixel >> 16 & 0xff), straight(pixel >> 8 & 0xff), straight(pixel & 0xff), a};
}

} // namespace gfx
