#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

#include <optional>

// A 1 × 1 image (scale 1) of the colour, for stretching behind bars and buttons.
gfx::Image imageWithColor(gfx::Color color);
// The image drawn aspect-fit and centred into a transparent image of exactly `size` (points,
// scale 1).
gfx::Image imageByScalingToSize(const gfx::Image& image, gfx::Size size);
// The image stretched over a new image of `size` (points, scale 1).
gfx::Image scaleToSizeSize(const gfx::Image& image, gfx::Size size);
// Everything the application's windows show on the main screen, at the screen's scale.
// Main thread only.
gfx::Image screenshot();
// The part of the image under `rect` (points): the rectangle is multiplied by the image's
// scale into pixels. Scale 1. Nothing when the part lies outside the image.
std::optional<gfx::Image> getPartOfImageRect(const gfx::Image& image, const gfx::Rect& rect);
// Saves what the screen shows below `cutTop` points as a JPEG of quality 0.5 at
// Common::GetScrrenPath(), the picture the share panel uploads; the old file there is deleted
// first, and nothing is left when the picture cannot be made. Main thread only.
void saveSharePicture(double cutTop);
// The image rendered at its point size at scale 1, cropped to `rect` (points). Nothing when
// the rectangle lies outside it.
std::optional<gfx::Image> clipImageInRect(const gfx::Image& image, const gfx::Rect& rect);
