/*
 * Holds what a bar needs to show one item and the action that a tap sends. The factories fill the
 * fields directly, as no bar shows the item yet, while setters of what is visible end in changed,
 * which asks the host bar for a new layout. The bar and the target are both held weakly, so the
 * item keeps neither alive.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::optional<std::string> title, BarButtonItemStyle style,
    std::weak_ptr<const void> target, Action action)
{
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    // Without an action the target is dropped too.
    if (action)
        item->setTarget(std::move(target), std::move(action));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithImage(gfx::Image image, BarButtonItemStyle style,
    std::weak_ptr<const void> target, Action action)
{
    auto item = create(std::nullopt, style, std::move(target), std::move(action));
    item->image_ = std::move(image);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view)
{
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createFixedSpace(double width)
{
    auto item = std::make_shared<BarButtonItem>();
    item->fixedSpace_ = true;
    item->width_ = width;
    return item;
}

void BarButtonItem::setTitle(std::optional<std::string> title)
{
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::optional<gfx::Image> image)
{
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    style_ = style;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setWidth(double width)
{
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color)
{
    tintColor_ = color;
    changed();
}

void BarButtonItem::setTitleTextAttributes(TextAttributes attributes, ControlState state)
{
    attributes_[state] = attributes;
    changed();
}

TextAttributes BarButtonItem::titleTextAttributes(ControlState state) const
{
    if (auto found = attributes_.find(state); found != attributes_.end())
        return found->second;
    // Only an exact match or the normal state counts; combined states are not taken apart.
    if (auto normal = attributes_.find(ControlState::Normal); normal != attributes_.end())
        return normal->second;
    return {};
}

void BarButtonItem::setTarget(std::weak_ptr<const void> target, Action action)
{
    // Read before the move empties target. The flag is needed later because a weak pointer that
    // was never set and one whose object has died both fail to lock.
    hasTarget_ = !target.expired();
    target_ = std::move(target);
    action_ = std::move(action);
}

void BarButtonItem::setAction(Action action)
{
    action_ = std::move(action);
}

void BarButtonItem::sendAction()
{
    if (!enabled_ || !action_)
        return;
    // Keeps the item alive if the action drops the last other reference to it. The item must
    // therefore be owned by a shared pointer, as the factories make it.
    auto self = shared_from_this();
    if (hasTarget_) {
        // Held until the action returns, so the target cannot go away halfway through.
        auto alive = target_.lock();
        if (!alive)
            return;
        // Runs a copy, since the action may call setAction or setTarget and so replace the
        // function being run.
        auto action = action_;
        action(*this);
        return;
    }
    auto action = action_;
    action(*this);
}

void BarButtonItem::changed()
{
    if (auto bar = host_.lock())
        bar->setNeedsLayout();
}

} // namespace ui
