/*
 * Gives the graphics tests a pixel comparison whose failure message shows both colours, and three
 * primary colours to draw and compare with.
 */
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace graphics_test {

// Component-wise within `tolerance` (0-1), reading the image's pixel at (x, y).
inline ::testing::AssertionResult pixelIs(const gfx::Image& image, int x, int y, gfx::Color expected, double tolerance = 0.02)
{
    // Checked before the read, so a wrong coordinate fails the test with a message instead of
    // reaching colorAt.
    if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    const gfx::Color actual = image.colorAt(x, y);
    // Alpha must match in each case, but an expected alpha of 0 skips the colour: a fully
    // transparent pixel shows none, so its components carry no meaning.
    const bool alike = std::abs(actual.alpha - expected.alpha) <= tolerance
        && (expected.alpha == 0
            || (std::abs(actual.red - expected.red) <= tolerance && std::abs(actual.green - expected.green) <= tolerance
                && std::abs(actual.blue - expected.blue) <= tolerance));
    if (alike)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgba(" << actual.red << ", " << actual.green
                                         << ", " << actual.blue << ", " << actual.alpha << "), expected rgba("
                                         << expected.red << ", " << expected.green << ", " << expected.blue << ", "
                                         << expected.alpha << ")";
}

inline const gfx::Color red{1, 0, 0, 1};
inline const gfx::Color green{0, 1, 0, 1};
inline const gfx::Color blue{0, 0, 1, 1};

} // namespace graphics_test
