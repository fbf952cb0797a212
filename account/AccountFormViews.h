#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Button;
class TextField;
} // namespace ui

// The pieces of the account forms (phone binding, password change and recovery): the rounded
// field with a picture at its left, and the blue submit button. Main thread only.
class AccountFormViews {
public:
    // White, rounded, Helvetica 15, left aligned, return key "Done", text centred vertically;
    // the left view (always shown) is 30 × 20 and holds `picture` at `pictureFrame`.
    static std::shared_ptr<ui::TextField> field(const gfx::Rect& frame, std::string placeholder, int tag,
                                                std::string_view picture, const gfx::Rect& pictureFrame);
    // The package picture stretched around cap insets of 10 on every side; nothing when absent.
    static std::optional<gfx::Image> stretchable(std::string_view picture);
    // "btn_blue_loginOn" (pressed "btn_blue_on") behind a white Helvetica 16 title.
    static std::shared_ptr<ui::Button> blueButton(const gfx::Rect& frame, std::string title);
};
