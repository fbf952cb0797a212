/*
 * Keeps one button for each item and spreads them evenly over the bar. setItems rebuilds the
 * buttons, so items_ and buttons_ share their indices, and both the lookup by index and tap
 * reporting depend on that. A tap travels from the button to itemTapped, which turns the item back
 * into an index and hands it to onItemTapped.
 */
#include "platform/ui/TabBar.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace ui {

namespace {

const gfx::Color defaultTabBarColor = gfx::Color::fromRgb255(248, 248, 248);
const gfx::Color tabHairlineColor = gfx::Color::fromWhite(0, 0.3);

} // namespace

std::shared_ptr<TabBar> TabBar::create(const gfx::Rect& frame)
{
    return std::make_shared<TabBar>(frame);
}

TabBar::TabBar(const gfx::Rect& frame)
    : View(frame)
{
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool)
{
    // Nulls go first, so that a button has an item to read and the two lists stay parallel.
    std::erase(items, nullptr);
    items_ = std::move(items);
    for (auto& button : buttons_)
        button->removeFromSuperview();
    buttons_.clear();
    auto self = std::static_pointer_cast<TabBar>(sharedView());
    for (const auto& item : items_) {
        auto button = std::make_shared<TabBarButton>(self, item);
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
    // The selection survives when its item is also in the new list.
    if (auto selected = selected_.lock(); selected && std::find(items_.begin(), items_.end(), selected) == items_.end())
        selected_.reset();
    setNeedsLayout();
}

std::shared_ptr<View> TabBar::viewForItem(std::size_t index) const
{
    layoutIfNeededConst();
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void TabBar::layoutIfNeededConst() const
{
    const_cast<TabBar*>(this)->layoutIfNeeded();
}

void TabBar::layoutSubviews()
{
    if (buttons_.empty())
        return;
    const gfx::Rect area = bounds();
    // Four buttons on a bar 320 wide get 80 each, at x 0, 80, 160 and 240.
    const double width = area.width() / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame({area.x() + width * static_cast<double>(i), area.y(), width, area.height()});
}

void TabBar::itemTapped(const TabBarItem& item)
{
    // Holds the bar while the handler runs, as the handler may release its last owner.
    auto self = sharedView();
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& candidate) { return candidate.get() == &item; });
    if (found == items_.end() || !item.isEnabled() || !onItemTapped)
        return;
    // Calling a copy lets the handler replace onItemTapped without destroying the function being
    // run.
    auto handler = onItemTapped;
    handler(static_cast<std::size_t>(found - items_.begin()));
}

void TabBar::drawBackground(gfx::Painter& painter)
{
    const gfx::Rect area = bounds();
    if (backgroundImage_) {
        painter.drawImage(*backgroundImage_, area);
    } else {
        painter.setFillColor(barTintColor_.value_or(defaultTabBarColor));
        painter.fillRect(area);
        painter.setFillColor(tabHairlineColor);
        painter.fillRect({area.x(), area.y(), area.width(), 0.5});
    }
    View::drawBackground(painter);
}

} // namespace ui
