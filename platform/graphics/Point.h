#pragma once

namespace gfx {

// A point in points, origin top left, y downwards.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace gfx
