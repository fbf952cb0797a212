#pragma once

// Internal to platform/ui.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace ui::internal {

// The image's shape (its alpha) filled with the colour, as bars draw template images.
gfx::Image tintedImage(const gfx::Image& image, gfx::Color color);

} // namespace ui::internal
