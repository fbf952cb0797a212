#pragma once

#include <cstddef>

namespace web {

// What laying out and drawing a page has cost, against the bounds it is kept within.
struct DrawingCosts {
    std::size_t layouts = 0;
    // Fonts made for the page as it is built now.
    std::size_t fonts = 0;
    // Pictures (or tiles of a repeated one) drawn, and the area of boxes, borders and
    // pictures painted, in square points, since the page's document was made.
    std::size_t tiles = 0;
    double paintedArea = 0;
    // The most bytes held at once by tiles made of repeated pictures and by copies of pictures
    // drawn smaller for repeating.
    std::size_t tileBytes = 0;
    // Bytes and rules of linked and imported style sheets handed to the layout, as built now.
    std::size_t styleSheetBytes = 0;
    std::size_t styleSheetRules = 0;
};

} // namespace web
