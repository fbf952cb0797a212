#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <string_view>

// "RRGGBB" or "#RRGGBB" in either case, surrounding white space and line ends ignored; white
// for any other text. A pair that does not start with a hexadecimal digit reads as 0.
gfx::Color colorWithHexString(std::string_view text);
// Components from 0 to 255; opaque.
gfx::Color colorWithFloatRedGreenBlue(float red, float green, float blue);
// A 1 × 1 image (scale 1) of colorWithHexString(text).
gfx::Image createColorImg(std::string_view text);
