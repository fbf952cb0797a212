/*
 * Holds the title, title view and bar button items of one screen and tells the bar showing them
 * when they change. Each setter here stores its value first and then calls changed(), which asks
 * the host bar for a layout, so the new value is in place before that layout runs. The single-item
 * accessors work on the front of the left and right lists.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// Takes null entries out, so whoever reads the lists can use each item without a null check.
std::vector<std::shared_ptr<BarButtonItem>> withoutNulls(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    std::erase(items, nullptr);
    return items;
}

} // namespace

std::shared_ptr<NavigationItem> NavigationItem::create(std::optional<std::string> title)
{
    return std::make_shared<NavigationItem>(std::move(title));
}

NavigationItem::NavigationItem(std::optional<std::string> title)
    : title_(std::move(title))
{
}

void NavigationItem::setTitle(std::optional<std::string> title)
{
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    titleView_ = std::move(view);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const
{
    return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated)
{
    // Replaces the whole left list, not just its first entry; null leaves the list empty.
    setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{}, animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    left_ = withoutNulls(std::move(items));
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const
{
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated)
{
    setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{}, animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    right_ = withoutNulls(std::move(items));
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    backItem_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplements)
{
    supplementsBackButton_ = supplements;
    changed();
}

// The host is held weakly: an item with no bar, or whose bar is gone, just keeps its new values.
void NavigationItem::changed()
{
    if (auto bar = host_.lock())
        bar->setNeedsLayout();
}

} // namespace ui
