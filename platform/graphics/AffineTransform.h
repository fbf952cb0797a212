#pragma once

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"

#include <optional>

namespace gfx {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty. Angles are radians; in the y-down coordinate
// system a positive rotation turns clockwise on screen.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    bool isIdentity() const { return *this == identity(); }
    // This transform applied first, then `next`.
    AffineTransform concatenated(const AffineTransform& next) const;
    AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concatenated(*this); }
    AffineTransform scaled(double sx, double sy) const { return scaling(sx, sy).concatenated(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concatenated(*this); }
    // Nothing when the transform is singular.
    std::optional<AffineTransform> inverted() const;

    Point apply(Point point) const;
    // The bounding box of the transformed corners.
    Rect apply(const Rect& rect) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace gfx
