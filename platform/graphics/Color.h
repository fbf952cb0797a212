#pragma once

#include <cstdint>

namespace gfx {

// A colour with straight (not premultiplied) components, each 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color fromRgb255(double red, double green, double blue, double alpha = 1);
    static Color fromWhite(double white, double alpha = 1);
    // Packs the colour as one premultiplied ARGB pixel (alpha in the high byte).
    std::uint32_t premultipliedArgb() const;
    static Color fromPremultipliedArgb(std::uint32_t pixel);

    Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
    bool isOpaque() const { return alpha >= 1; }

    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color gray() { return fromWhite(0.5); }
    static Color lightGray() { return fromWhite(2.0 / 3.0); }
    static Color darkGray() { return fromWhite(1.0 / 3.0); }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace gfx
