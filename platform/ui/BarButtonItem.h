#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextAttributes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar: a title, an image or a view of the screen's own, or a fixed
// space of a given width. The bar makes the button that shows it; a tap on that button sends
// the item's action. Main thread only.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    // The action is skipped once `target` has gone away; an empty target keeps it always.
    static std::shared_ptr<BarButtonItem> create(std::optional<std::string> title,
        BarButtonItemStyle style = BarButtonItemStyle::Plain, std::weak_ptr<const void> target = {}, Action action = {});
    static std::shared_ptr<BarButtonItem> createWithImage(gfx::Image image,
        BarButtonItemStyle style = BarButtonItemStyle::Plain, std::weak_ptr<const void> target = {}, Action action = {});
    // The view is placed as it is sized; it handles its own touches.
    static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View> view);
    // Width in points of empty room between items.
    static std::shared_ptr<BarButtonItem> createFixedSpace(double width);
    BarButtonItem() = default;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<gfx::Image>& image() const { return image_; }
    void setImage(std::optional<gfx::Image> image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    bool isFixedSpace() const { return fixedSpace_; }
    // Points; 0 lets the bar size the item to its content.
    double width() const { return width_; }
    void setWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The title's colour and font for a state; a state without its own takes the normal
    // state's.
    void setTitleTextAttributes(TextAttributes attributes, ControlState state = ControlState::Normal);
    TextAttributes titleTextAttributes(ControlState state = ControlState::Normal) const;

    void setTarget(std::weak_ptr<const void> target, Action action);
    void setAction(Action action);
    // What a tap on the item does: the action, unless the item is disabled or its target has
    // gone away.
    void sendAction();

    // For the bar that shows the item: told of every change.
    void setHost(std::weak_ptr<View> bar) { host_ = std::move(bar); }

private:
    void changed();

    std::optional<std::string> title_;
    std::optional<gfx::Image> image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::shared_ptr<View> customView_;
    bool fixedSpace_ = false;
    double width_ = 0;
    bool enabled_ = true;
    std::optional<gfx::Color> tintColor_;
    int tag_ = 0;
    std::map<ControlState, TextAttributes> attributes_;
    std::weak_ptr<const void> target_;
    bool hasTarget_ = false;
    Action action_;
    std::weak_ptr<View> host_;
};

} // namespace ui
