/*
 * Stores what a tab shows; the setters just change values, and the title attributes are kept by
 * control state with a fallback when they are read.
 */
#include "platform/ui/TabBarItem.h"

namespace ui {

std::shared_ptr<TabBarItem> TabBarItem::create(std::optional<std::string> title, std::optional<gfx::Image> image,
    std::optional<gfx::Image> selectedImage)
{
    auto item = std::make_shared<TabBarItem>();
    item->title_ = std::move(title);
    item->image_ = std::move(image);
    item->selectedImage_ = std::move(selectedImage);
    return item;
}

void TabBarItem::setFinishedSelectedImage(std::optional<gfx::Image> selected, std::optional<gfx::Image> unselected)
{
    finishedSelected_ = std::move(selected);
    finishedUnselected_ = std::move(unselected);
}

void TabBarItem::setTitleTextAttributes(TextAttributes attributes, ControlState state)
{
    // Replaces the whole set for that state; fields left unset are not filled from the earlier
    // one.
    attributes_[state] = attributes;
}

TextAttributes TabBarItem::titleTextAttributes(ControlState state) const
{
    if (auto found = attributes_.find(state); found != attributes_.end())
        return found->second;
    // A state without its own entry uses the normal one, and failing that an empty set, which
    // leaves font and colour to the caller.
    if (auto normal = attributes_.find(ControlState::Normal); normal != attributes_.end())
        return normal->second;
    return {};
}

} // namespace ui
