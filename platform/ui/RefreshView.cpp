/*
 * Runs the pull, release and refresh cycle of a strip attached to a scroll view. Scroll callbacks
 * switch between idle and pulling, and a release far enough out begins the refresh, which widens
 * an inset until endRefreshing takes it back. Subclasses supply the edge-specific geometry, while
 * the state and the kept room are shared here. The scroll view is held weakly, so methods lock it
 * and do without it when it is gone.
 */
#include "platform/ui/RefreshView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace ui {

RefreshView::RefreshView()
    : View({0, 0, 320, stripHeight})
{
    setAutoresizingMask(Autoresizing::FlexibleWidth);
}

RefreshView::~RefreshView()
{
    if (auto scrollView = scrollView_.lock())
        scrollView->removeScrollObserver(this);
}

void RefreshView::ensureSubviews()
{
    if (label_)
        return;
    label_ = Label::create();
    label_->setFont(gfx::Font::boldSystemFont(13));
    label_->setTextColor(gfx::Color::fromRgb255(90, 90, 90));
    label_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(label_);
    spinner_ = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    addSubview(spinner_);
}

void RefreshView::attachToScrollView(const std::shared_ptr<ScrollView>& scrollView)
{
    if (!scrollView)
        return;
    if (scrollView_.lock() == scrollView)
        return;
    // Leaves the old scroll view first, so its inset and observer list are restored before the new
    // one is stored.
    detach();
    auto self = sharedView();
    ensureSubviews();
    scrollView_ = scrollView;
    scrollView->addScrollObserver(std::dynamic_pointer_cast<ScrollViewDelegate>(self));
    setFrame(stripFrame(*scrollView));
    // Index 0 puts the strip behind the other subviews.
    scrollView->insertSubview(self, 0);
    setState(RefreshState::Idle);
}

void RefreshView::detach()
{
    auto scrollView = scrollView_.lock();
    if (!scrollView)
        return;
    // Holds the strip while it is removed, as the super view may be its last owner.
    auto self = sharedView();
    scrollView->removeScrollObserver(this);
    // Must precede the resets below, which wipe both the state and the amount to give back.
    if (state_ == RefreshState::Refreshing && keptRoom_ != 0)
        keepRoom(*scrollView, -keptRoom_);
    keptRoom_ = 0;
    state_ = RefreshState::Idle;
    if (superview() == scrollView)
        removeFromSuperview();
    scrollView_.reset();
}

void RefreshView::beginRefreshing()
{
    auto scrollView = scrollView_.lock();
    if (!scrollView || state_ == RefreshState::Refreshing)
        return;
    auto self = sharedView();
    // The state changes before the inset does, because a scroll callback set off by the inset must
    // already see a refresh, and the footer's strip frame depends on it.
    setState(RefreshState::Refreshing);
    keptRoom_ = stripHeight;
    keepRoom(*scrollView, keptRoom_);
    // A finger still dragging keeps control of the offset.
    if (!scrollView->isDragging())
        scrollView->setContentOffset(restingOffset(*scrollView), true);
    if (onBeginRefreshing) {
        // Runs a copy, so the action may replace onBeginRefreshing or end the refresh at once.
        auto action = onBeginRefreshing;
        action(*this);
    }
}

void RefreshView::endRefreshing()
{
    if (state_ != RefreshState::Refreshing)
        return;
    auto self = sharedView();
    setState(RefreshState::Idle);
    auto scrollView = scrollView_.lock();
    if (!scrollView)
        return;
    keepRoom(*scrollView, -keptRoom_);
    keptRoom_ = 0;
    const gfx::Point minimum = scrollView->minimumContentOffset();
    const gfx::Point maximum = scrollView->maximumContentOffset();
    const gfx::Point offset = scrollView->contentOffset();
    // Without the kept room the offset can lie out of range: a header resting at -60 with a
    // minimum of 0 settles at 0.
    const gfx::Point settled{std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
    if (settled != offset && !scrollView->isDragging())
        scrollView->setContentOffset(settled, true);
}

void RefreshView::setTitle(std::string title, RefreshState state)
{
    titles_[static_cast<int>(state)] = std::move(title);
    if (state == state_ && label_)
        label_->setText(titles_[static_cast<int>(state)]);
}

const std::string& RefreshView::title(RefreshState state) const
{
    return titles_[static_cast<int>(state)];
}

void RefreshView::setState(RefreshState state)
{
    state_ = state;
    ensureSubviews();
    label_->setText(titles_[static_cast<int>(state)]);
    if (state == RefreshState::Refreshing)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    setNeedsLayout();
}

void RefreshView::scrollViewDidScroll(ScrollView& scrollView)
{
    // Placed again on scrolling, even while refreshing, since the content size or insets may have
    // changed.
    setFrame(stripFrame(scrollView));
    if (state_ == RefreshState::Refreshing || !scrollView.isDragging())
        return;
    const RefreshState next = isPulledFarEnough(scrollView) ? RefreshState::Pulling : RefreshState::Idle;
    if (next != state_)
        setState(next);
}

void RefreshView::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool)
{
    if (state_ == RefreshState::Refreshing)
        return;
    // Measures the position at release instead of relying on the Pulling state.
    if (isPulledFarEnough(scrollView))
        beginRefreshing();
    else if (state_ != RefreshState::Idle)
        setState(RefreshState::Idle);
}

void RefreshView::layoutSubviews()
{
    ensureSubviews();
    const gfx::Rect area = bounds();
    label_->setFrame(area);
    const double textWidth = label_->sizeThatFits({0, 0}).width;
    const gfx::Size spinnerSize = spinner_->sizeThatFits({0, 0});
    // The spinner ends 10 points left of the centred text: in a 320 wide strip, a text of 100 and
    // a spinner of 20 put it at 80.
    spinner_->setFrame({area.midX() - textWidth / 2 - spinnerSize.width - 10, area.midY() - spinnerSize.height / 2,
        spinnerSize.width, spinnerSize.height});
}

} // namespace ui
