#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Painter.h"

#include <memory>

namespace ui {
class Label;
class View;
} // namespace ui

// A label of the list cells: "Helvetica" of `fontSize`, clear background, added to `parent`.
std::shared_ptr<ui::Label> addCellLabel(ui::View& parent, const gfx::Rect& frame, double fontSize, gfx::Color color,
                                        gfx::TextAlignment alignment = gfx::TextAlignment::Left);
