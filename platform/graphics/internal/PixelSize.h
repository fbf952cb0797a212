#pragma once

// Internal to platform/graphics.

#include <algorithm>
#include <cmath>

namespace gfx::internal {

inline constexpr int maxPixelSide = 16384;

// Whole pixels for a length in points: rounded up, at least 1, at most maxPixelSide.
inline int pixelsFor(double points, double scale)
{
    const double pixels = std::ceil(points * scale - 1e-9);
    return pixels >= 1 ? static_cast<int>(std::min<double>(pixels, maxPixelSide)) : 1;
}

} // namespace gfx::internal
