#pragma once

// Internal to platform/graphics: included only by its .cpp files.

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"

#include <pango/pangocairo.h>

#include <string_view>

namespace gfx::internal {

struct LayoutLines {
    double width = 0;
    double height = 0;
    int count = 0;
    // True when lines beyond `count` exist and must not be drawn.
    bool dropsLines = false;
};

// The calling thread's layout, holding the text in the font, broken as the options say and
// left-aligned. Valid until the next call on the same thread. Invalid UTF-8 is repaired.
PangoLayout* threadLayout(std::string_view text, const Font& font, const TextLayoutOptions& options);

// The lines of a layout from threadLayout that the options keep, and their extent in points.
LayoutLines keptLines(PangoLayout* layout, const TextLayoutOptions& options);

// True when the layout has no wrapping width, so alignment is up to the caller.
bool hasNoWidth(PangoLayout* layout);

double threadLineHeight(const Font& font);

} // namespace gfx::internal
