#pragma once

#include "platform/graphics/Rect.h"

namespace ui {
class Button;
}

// Margins (points) around a button's bounds that also take its touches: unless all four are 0,
// a visible, interactive button answers every touch inside the enlarged area itself, without
// searching its subviews. Kept as single-precision numbers. Main thread only.
void setResponseEdgeWithTopRightBottomLeft(ui::Button& button, float top, float right, float bottom, float left);
// The bounds grown by the margins; the bounds when none are set.
gfx::Rect enlargedRect(const ui::Button& button);
