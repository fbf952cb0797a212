#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ActivityIndicatorView;
class Button;
class NavigationController;
class TextField;
class View;
} // namespace ui

// The pieces of the account forms (registration, phone binding, password change and recovery):
// the rounded field with a picture at its left, the blue submit button, the activity cover and
// the tap on the form that ends editing. Main thread only.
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
    // Grey 235/255 at alpha 0.8 over `frame` with a red spinner; hidden while stopped.
    static std::shared_ptr<ui::ActivityIndicatorView> activityCover(const gfx::Rect& frame);
    // A tap anywhere on `view` runs `action` while `owner` exists; the tap still reaches the
    // control under it.
    static void onTap(ui::View& view, std::weak_ptr<const void> owner, std::function<void()> action);
    // Back past the form and the screen that opened it, to the root when the stack is shallower.
    static void popTwoScreens(ui::NavigationController& navigation);
};
