#pragma once

#include "platform/foundation/Value.h"
#include "service/RequestCall.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gfx {
struct Color;
struct Rect;
} // namespace gfx
namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// What the company screens share in reading replies and addresses. Main thread only.
class CompanyScreens {
public:
    // A failure that left no reply to read (no answer, or an answer that is not the service's)
    // shows "提示" / "请检查网络连接！" / "确定" and gives true; any other outcome gives false.
    static bool showFailure(const RequestCall::Outcome& outcome);
    // The member as text ("" when absent or null).
    static std::string text(const fnd::Value& item, std::string_view key);
    // The member's integer value (0 when absent or null).
    static long long integer(const fnd::Value& item, std::string_view key);
    // A picture's address from outside, resolved on the web root; "" when it may not be loaded.
    static std::string pictureAddress(const fnd::Value& item, std::string_view key);
    static std::string pictureAddress(const fnd::Value& address);
    // The array member, or an empty array.
    static fnd::Value list(const fnd::Value& item, std::string_view key);

    // Row parts of the news cells: a clear label in Helvetica, a logo with a thin grey border.
    static std::shared_ptr<ui::Label> label(const gfx::Rect& frame, double fontSize, const gfx::Color& colour);
    static std::shared_ptr<ui::ImageView> logo();
    // Makes the view take taps; each calls `onTap` with the view, found at tap time.
    static void takeTaps(ui::View& view, std::weak_ptr<const void> owner, std::function<void(ui::View&)> onTap);
};
