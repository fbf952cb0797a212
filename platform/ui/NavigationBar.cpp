/*
 * Lays out and draws a bar built from a stack of navigation items, and steers touches to its
 * buttons; the last item is on show and the one before it supplies the back button. Changing the
 * items or the title attributes only marks the layout as needed, and layoutSubviews then derives
 * buttons, title and touch areas in one pass. Buttons are kept between passes and configured again
 * when shown. The view accessors and hitTest's slot search run a pending layout first, since they
 * read its results.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double barButtonHeight = 30;
constexpr double statusBarReach = 20;
const gfx::Color defaultBarColor = gfx::Color::fromRgb255(248, 248, 248);
const gfx::Color hairlineColor = gfx::Color::fromWhite(0, 0.3);

gfx::Image backChevron(gfx::Color color)
{
    // With a stroke 3 wide and round ends, the path reaches 1.5 points beyond its corner points:
    // from 0 to 21 down and from 0.5 to 12 across, which just fits the 13 by 21 image.
    gfx::ImageContext context({13, 21}, false, gfx::ImageContext::screenScale);
    gfx::Painter& painter = context.painter();
    painter.setStrokeColor(color);
    painter.setLineWidth(3);
    painter.setLineCap(gfx::LineCap::Round);
    painter.setLineJoin(gfx::LineJoin::Round);
    painter.beginPath();
    painter.moveTo({10.5, 1.5});
    painter.addLineTo({2, 10.5});
    painter.addLineTo({10.5, 19.5});
    painter.strokePath();
    return context.takeImage();
}

// Covers the view and its visible direct subviews, in the other view's coordinates, so a subview
// sticking out of its button counts as part of it. Deeper levels are not looked at.
gfx::Rect unionWithSubviews(const View& view, const View& in)
{
    gfx::Rect area = view.convertRectToView(view.bounds(), &in);
    for (const auto& subview : view.subviews()) {
        if (subview->isHidden())
            continue;
        area = area.unionWith(subview->convertRectToView(subview->bounds(), &in));
    }
    return area;
}

} // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(const gfx::Rect& frame)
{
    return std::make_shared<NavigationBar>(frame);
}

NavigationBar::NavigationBar(const gfx::Rect& frame)
    : View(frame)
{
    titleAttributes_.font = gfx::Font::boldSystemFont(17);
    titleAttributes_.color = gfx::Color::black();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool)
{
    // Null entries are dropped here, so the other methods can follow the pointers unchecked. The
    // second argument has no effect.
    std::erase(items, nullptr);
    items_ = std::move(items);
    setNeedsLayout();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const
{
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const
{
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color)
{
    barTintColor_ = color;
}

std::optional<gfx::Image> NavigationBar::backgroundImage(BarMetrics metrics) const
{
    if (auto found = backgroundImages_.find(metrics); found != backgroundImages_.end())
        return found->second;
    return std::nullopt;
}

void NavigationBar::setBackgroundImage(std::optional<gfx::Image> image, BarMetrics metrics)
{
    if (image)
        backgroundImages_.insert_or_assign(metrics, *image);
    else
        backgroundImages_.erase(metrics);
}

void NavigationBar::setTitleTextAttributes(TextAttributes attributes)
{
    titleAttributes_ = attributes;
    setNeedsLayout();
}

std::shared_ptr<Button> NavigationBar::backButton() const
{
    // The button object is kept after it leaves the bar, so being a child of the bar decides
    // whether it is returned. The cast lets a const accessor run the pending layout.
    const_cast<NavigationBar*>(this)->layoutIfNeeded();
    return backButton_ && backButton_->superview().get() == this ? backButton_ : nullptr;
}

std::shared_ptr<Label> NavigationBar::titleLabel() const
{
    const_cast<NavigationBar*>(this)->layoutIfNeeded();
    return titleLabel_ && titleLabel_->superview().get() == this ? titleLabel_ : nullptr;
}

std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem& item) const
{
    const_cast<NavigationBar*>(this)->layoutIfNeeded();
    if (item.customView())
        return item.customView();
    if (auto found = itemButtons_.find(&item); found != itemButtons_.end())
        return found->second;
    return nullptr;
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item)
{
    item->setHost(sharedView());
    if (item->customView())
        return item->customView();
    // Keyed by the item's address, one button per item. The target is added only at creation, so
    // repeated layouts do not pile up handlers.
    auto& button = itemButtons_[item.get()];
    if (!button) {
        button = Button::create(ButtonType::System);
        std::weak_ptr<BarButtonItem> weakItem = item;
        button->addTarget(item, [weakItem](Control&) {
            if (auto alive = weakItem.lock())
                alive->sendAction();
        }, ControlEvent::TouchUpInside);
    }
    configureButton(*button, *item);
    return button;
}

void NavigationBar::configureButton(Button& button, const BarButtonItem& item)
{
    button.setTitle(item.title());
    button.setImage(item.image());
    button.setTintColor(item.tintColor());
    const TextAttributes normal = item.titleTextAttributes(ControlState::Normal);
    const TextAttributes disabled = item.titleTextAttributes(ControlState::Disabled);
    const TextAttributes highlighted = item.titleTextAttributes(ControlState::Highlighted);
    button.setTitleColor(normal.color, ControlState::Normal);
    button.setTitleColor(highlighted.color, ControlState::Highlighted);
    button.setTitleColor(disabled.color, ControlState::Disabled);
    gfx::Font font = normal.font.value_or(item.style() == BarButtonItemStyle::Done ? gfx::Font::boldSystemFont(17)
                                                                                     : gfx::Font::systemFont(17));
    button.titleLabel()->setFont(font);
    button.setEnabled(item.isEnabled());
    // Measured only after title, image and font are set. A positive width on the item wins over
    // the fitted one; the height is at least 30, so a fitted 20 gives 30 while 34 stays. The
    // origin is left at zero for place to set.
    gfx::Size fitted = button.sizeThatFits({0, 0});
    const double width = item.width() > 0 ? item.width() : fitted.width;
    button.setFrame({0, 0, width, std::max(barButtonHeight, fitted.height)});
}

void NavigationBar::configureBackButton(const NavigationItem& back)
{
    if (!backButton_) {
        backButton_ = Button::create(ButtonType::System);
        backButton_->addTarget(weak_from_this(), [this](Control&) {
            if (onBack) {
                // Called through a copy, because the handler may replace or clear onBack while it
                // runs.
                auto handler = onBack;
                handler();
            }
        }, ControlEvent::TouchUpInside);
    }
    // The back item's own button item decides the title if there is one, and if that has no title
    // only the chevron is left; otherwise the back item's title is used, then this default.
    std::string title = "Back";
    if (const auto& item = back.backBarButtonItem())
        title = item->title().value_or("");
    else if (back.title())
        title = *back.title();
    TextAttributes attributes;
    if (const auto& item = back.backBarButtonItem())
        attributes = item->titleTextAttributes(ControlState::Normal);
    backButton_->setTitle(title);
    backButton_->setTitleColor(attributes.color);
    backButton_->titleLabel()->setFont(attributes.font.value_or(gfx::Font::systemFont(17)));
    backButton_->setImage(backChevron(tintColor()));
    backButton_->setTitleEdgeInsets({0, 6, 0, 0});
    backButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    // Widened by the same 6 points as the title inset, so a fitted width of 60 gives 66.
    const gfx::Size fitted = backButton_->sizeThatFits({0, 0});
    backButton_->setFrame({0, 0, fitted.width + 6, barHeight});
}

void NavigationBar::place(const std::shared_ptr<View>& view, double x, bool fromRight)
{
    gfx::Rect frame = view->frame();
    // x is the left edge, or the right edge with fromRight: 312 and a width of 40 start the view
    // at 272. A view 30 high in a bar 44 high lands at y 7.
    frame.origin.x = fromRight ? x - frame.width() : x;
    frame.origin.y = (bounds().height() - frame.height()) / 2;
    view->setFrame(frame);
}

void NavigationBar::adopt(const std::shared_ptr<View>& view)
{
    if (view->superview().get() != this)
        insertSubview(view, 0);
}

void NavigationBar::layoutSubviews()
{
    auto self = sharedView();
    std::vector<std::shared_ptr<View>> shown;
    std::vector<std::shared_ptr<View>> sideViews;
    const double width = bounds().width();
    double left = edgeMargin;
    double right = width - edgeMargin;

    // A button is dropped once its item is in no left or right list of the whole stack; those of
    // covered items stay for when they come back on top.
    std::erase_if(itemButtons_, [this](const auto& entry) {
        const auto& item = entry.first;
        const auto& visible = [&](const std::vector<std::shared_ptr<BarButtonItem>>& list) {
            return std::any_of(list.begin(), list.end(), [&](const auto& candidate) { return candidate.get() == item; });
        };
        return std::none_of(items_.begin(), items_.end(), [&](const std::shared_ptr<NavigationItem>& navigationItem) {
            return visible(navigationItem->leftBarButtonItems()) || visible(navigationItem->rightBarButtonItems());
        });
    });

    if (auto top = topItem()) {
        top->setHost(self);
        auto back = backItem();
        const bool showsBack = back && !top->hidesBackButton()
            && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
        if (showsBack) {
            back->setHost(self);
            configureBackButton(*back);
            place(backButton_, edgeMargin, false);
            left = backButton_->frame().maxX() + itemSpacing;
            shown.push_back(backButton_);
            sideViews.push_back(backButton_);
        }
        for (const auto& item : top->leftBarButtonItems()) {
            // A fixed space has no view; its width moves the limit as it is, with no itemSpacing
            // added.
            if (item->isFixedSpace()) {
                item->setHost(self);
                left += item->width();
                continue;
            }
            auto view = viewFor(item);
            place(view, left, false);
            left = view->frame().maxX() + itemSpacing;
            shown.push_back(view);
            sideViews.push_back(view);
        }
        // Runs inwards from the right edge, so the first item in the list is the outermost.
        for (const auto& item : top->rightBarButtonItems()) {
            if (item->isFixedSpace()) {
                item->setHost(self);
                right -= item->width();
                continue;
            }
            auto view = viewFor(item);
            place(view, right, true);
            right = view->frame().minX() - itemSpacing;
            shown.push_back(view);
            sideViews.push_back(view);
        }
        std::shared_ptr<View> titleView = top->titleView();
        if (!titleView && top->title()) {
            if (!titleLabel_) {
                titleLabel_ = Label::create();
                titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
            }
            titleLabel_->setText(*top->title());
            titleLabel_->setFont(titleAttributes_.font.value_or(gfx::Font::boldSystemFont(17)));
            titleLabel_->setTextColor(titleAttributes_.color.value_or(gfx::Color::black()));
            const gfx::Size fitted = titleLabel_->sizeThatFits({0, 0});
            titleLabel_->setFrame({0, 0, std::min(fitted.width, std::max(0.0, width - 2 * edgeMargin)), barHeight});
            titleView = titleLabel_;
        }
        if (titleView) {
            const double titleWidth = titleView->frame().width();
            // Centred in the bar, pushed aside only as far as the items need.
            double x = (width - titleWidth) / 2;
            // In a bar 320 wide, a title of 100 would start at 110; with left at 50 and right at
            // 180 it moves to 80. When the gap is narrower than the title, the left limit wins.
            if (x < left)
                x = left;
            if (x + titleWidth > right)
                x = std::max(left, right - titleWidth);
            place(titleView, x, false);
            shown.push_back(titleView);
        }
    }

    // A view that has since moved to another parent is left alone.
    for (const auto& view : shown_) {
        if (std::find(shown.begin(), shown.end(), view) == shown.end() && view->superview().get() == this)
            view->removeFromSuperview();
    }
    // Going backwards and inserting at index 0 leaves newly added views in the order of shown.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        adopt(*it);
    shown_ = std::move(shown);

    touchSlots_.clear();
    for (const auto& view : sideViews) {
        // Widened by half the spacing on both sides, so that the slots of neighbours meet, and
        // stretched to the bar's height, so that a touch beside or above a small button still
        // reaches it. The title gets no slot.
        gfx::Rect slot = unionWithSubviews(*view, *this).insetBy(-itemSpacing / 2, 0);
        slot.origin.y = 0;
        slot.size.height = bounds().height();
        touchSlots_.emplace_back(view, slot);
    }
}

std::shared_ptr<View> NavigationBar::hitTest(gfx::Point point)
{
    auto hit = View::hitTest(point);
    // Only touches that land on the bar itself are redirected to a slot; a subview hit directly
    // keeps its touch. A slot whose view is gone, has left the bar or takes no touches is passed
    // over.
    if (!hit || hit.get() != this)
        return hit;
    layoutIfNeeded();
    for (const auto& [weakView, slot] : touchSlots_) {
        auto view = weakView.lock();
        if (view && slot.contains(point) && view->superview().get() == this && view->receivesTouches())
            return view;
    }
    return hit;
}

void NavigationBar::drawBackground(gfx::Painter& painter)
{
    const gfx::Rect area = bounds();
    // The fill reaches up into the space above the bar, by 20 points at most: a bar 44 high at y
    // 20 fills 64 points starting at -20, while one at y 0 fills just its bounds.
    const double reach = std::clamp(frame().y(), 0.0, statusBarReach);
    const gfx::Rect filled{area.x(), area.y() - reach, area.width(), area.height() + reach};
    if (auto image = backgroundImage(BarMetrics::Default)) {
        painter.drawImage(*image, filled);
    } else {
        painter.setFillColor(barTintColor_.value_or(defaultBarColor));
        painter.fillRect(filled);
    }
    View::drawBackground(painter);
    // The shadow image hangs below the bar, while the hairline lies within its last half point and
    // appears only when no background image is set for any metrics.
    if (shadowImage_) {
        painter.drawImage(*shadowImage_, {area.x(), area.maxY(), area.width(), shadowImage_->size().height});
    } else if (backgroundImages_.empty()) {
        painter.setFillColor(hairlineColor);
        painter.fillRect({area.x(), area.maxY() - 0.5, area.width(), 0.5});
    }
}

} // namespace ui
