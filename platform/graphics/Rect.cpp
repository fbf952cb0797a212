/*
 * Works out edges, overlaps and insets of rectangles whose width or height may be negative. The
 * four edge functions take the smaller or larger of the two ends, so x 10 with width -4 spans 6 to
 * 10, and the set operations and insets build on them. offsetBy alone works on the stored values
 * and keeps a negative size negative.
 */
#include "platform/graphics/Rect.h"

#include <algorithm>

namespace gfx {

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

Rect Rect::standardized() const
{
    return {minX(), minY(), maxX() - minX(), maxY() - minY()};
}

Rect Rect::unionWith(const Rect& other) const
{
    const double left = std::min(minX(), other.minX());
    const double top = std::min(minY(), other.minY());
    return {left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top};
}

std::optional<Rect> Rect::intersection(const Rect& other) const
{
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    if (right <= left || bottom <= top)
        return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

bool Rect::contains(Point point) const
{
    return !isEmpty() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

// Edges may coincide here, unlike in the point test: a rectangle that is not empty contains
// itself.
bool Rect::contains(const Rect& other) const
{
    return !isEmpty() && other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY()
        && other.maxY() <= maxY();
}

// The size does not stop at zero: a width of 10 inset by 6 on each side becomes -2.
Rect Rect::insetBy(double dx, double dy) const
{
    const Rect r = standardized();
    return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

Rect Rect::insetBy(const EdgeInsets& insets) const
{
    const Rect r = standardized();
    return {r.origin.x + insets.left, r.origin.y + insets.top, r.size.width - insets.left - insets.right,
        r.size.height - insets.top - insets.bottom};
}

Rect Rect::offsetBy(double dx, double dy) const
{
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

} // namespace gfx
