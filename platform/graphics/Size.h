#pragma once

namespace gfx {

// A size in points unless said otherwise.
struct Size {
    double width = 0;
    double height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }

    friend bool operator==(const Size&, const Size&) = default;
};

} // namespace gfx
