#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <optional>

namespace ui {

// The colour and font a bar draws a title in; what is not set keeps the bar's default.
struct TextAttributes {
    std::optional<gfx::Color> color;
    std::optional<gfx::Font> font;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace ui
