#pragma once

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

#include <optional>

namespace gfx {

// A rectangle in points. Most operations standardise first, so a negative width or height
// counts as the same area reached from the other edge.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // A negative width moves x left by its amount and becomes positive; likewise the height.
    Rect standardized() const;
    // True when the width or height is zero (a standardised negative size is not empty).
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // The smallest rectangle holding both; an empty rectangle still counts by its origin.
    Rect unionWith(const Rect& other) const;
    // Nothing when the two do not overlap (touching edges do not overlap).
    std::optional<Rect> intersection(const Rect& other) const;
    bool intersects(const Rect& other) const { return intersection(other).has_value(); }
    // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(Point point) const;
    bool contains(const Rect& other) const;

    // Shrinks by dx on the left and right and dy on the top and bottom (grows when negative).
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace gfx
