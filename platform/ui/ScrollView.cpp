/*
 * Scrolls by moving the origin of the view's bounds, which is the content offset. Drags come from
 * the pan recognizer through handlePan, which measures from the offset where the drag began;
 * finishDrag then picks a resting offset and hands it to moveTo, whose timer eases the content
 * there. Offset changes by hand go through setContentOffset, while timer steps write the bounds
 * directly so that they don't cancel themselves. In both cases the subclass hook runs first, then
 * the delegate, then the observers. At most one timer runs at a time, and stopMotion ends it.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double frameInterval = 1.0 / 60;
// Below this speed (points per second) a lifted finger leaves the content where it is.
constexpr double restingSpeed = 50;
// How far the content coasts: the lift speed times this many seconds.
constexpr double coastSeconds = 0.25;
// A page turns on a flick at least this fast even when it moved less than half a page.
constexpr double pageFlickSpeed = 300;
constexpr double indicatorThickness = 2.5;

double easeOut(double t)
{
    // Cubic ease out: fast at first, slow at the end. Halfway through the time, t = 0.5 leaves 0.5
    // cubed = 0.125 of the way, so 0.875 is already covered. Times outside 0 to 1 are held at the
    // ends.
    const double rest = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - rest * rest * rest;
}

} // namespace

std::shared_ptr<ScrollView> ScrollView::create(const gfx::Rect& frame)
{
    return std::make_shared<ScrollView>(frame);
}

ScrollView::ScrollView(const gfx::Rect& frame)
    : View(frame)
{
    setClipsToBounds(true);
    pan_ = PanGestureRecognizer::create();
}

ScrollView::~ScrollView()
{
    // The timer's callback holds the view weakly, so the timer could outlive it until the next
    // tick; invalidating ends it here.
    if (animation_)
        animation_->invalidate();
}

// The offset stays as it is, even when the content shrinks below it. A caller that needs it within
// the limits must set it again.
void ScrollView::setContentSize(gfx::Size size)
{
    contentSize_ = size;
}

void ScrollView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Attached here rather than in the constructor: the recognizer needs the view as a
    // shared object.
    if (pan_ && !pan_->view()) {
        // The check on the recognizer's view keeps a later move to another superview from adding
        // the recognizer and its target a second time.
        addGestureRecognizer(pan_);
        pan_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handlePan(); });
    }
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated)
{
    if (animated) {
        moveTo(offset, Motion::Animation);
        return;
    }
    // A jump takes over from a running animation or deceleration, which would otherwise overwrite
    // the new offset on its next tick. The stopped motion sends no end callback.
    if (animation_ && !dragging_)
        stopMotion();
    // An unchanged offset tells nobody, so a delegate that sets the same offset from
    // scrollViewDidScroll doesn't loop.
    if (offset == contentOffset())
        return;
    // The size is kept and the origin replaced. The offset isn't clamped here, because a drag past
    // the limits comes this way too; callers that need the limits clamp first.
    gfx::Rect bounds = this->bounds();
    bounds.origin = offset;
    setBounds(bounds);
    contentOffsetDidChange();
    notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidScroll(*this); });
}

void ScrollView::setContentInset(gfx::EdgeInsets insets)
{
    contentInset_ = insets;
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    if (pan_)
        pan_->setEnabled(enabled);
}

gfx::Point ScrollView::minimumContentOffset() const
{
    // A top inset of 64 lets the content rest at y = -64, so that it starts 64 points below the
    // view's top edge.
    return {-contentInset_.left, -contentInset_.top};
}

gfx::Point ScrollView::maximumContentOffset() const
{
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Size size = bounds().size;
    // Content 1000 high with a bottom inset of 50 in a view 480 high rests at 570 at most. Short
    // content would give a value below the minimum; taking the larger pins it to the minimum and
    // keeps the range valid for std::clamp.
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - size.width),
        std::max(minimum.y, contentSize_.height + contentInset_.bottom - size.height)};
}

gfx::Point ScrollView::clamped(gfx::Point offset) const
{
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Point maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated)
{
    const gfx::Rect visible = bounds();
    gfx::Point offset = contentOffset();
    // The far edge is handled first and the near edge second, so the near edge wins when the
    // rectangle is larger than the view. With 0 to 480 visible and a rectangle from 500 to 1100,
    // the offset goes to 620 and then back to 500, which shows its top.
    if (rect.maxY() > visible.maxY())
        offset.y += rect.maxY() - visible.maxY();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    if (rect.maxX() > visible.maxX())
        offset.x += rect.maxX() - visible.maxX();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    setContentOffset(clamped(offset), animated);
}

void ScrollView::setZoomScale(double scale, bool)
{
    auto delegate = delegate_.lock();
    auto zooming = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!zooming)
        return;
    // A maximum set below the minimum counts as the minimum, since std::clamp needs an ordered
    // range.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    zoomScale_ = scale;
    zooming->setTransform(gfx::AffineTransform::scaling(scale, scale));
    // The size is taken before scaling, and the centre is set to half the scaled size so that the
    // view's corner stays at the content's origin. A view of 200 by 100 at scale 2 gets its centre
    // at (200, 100) and a content size of 400 by 200.
    const gfx::Size size = zooming->bounds().size;
    zooming->setCenter({size.width * scale / 2, size.height * scale / 2});
    contentSize_ = {size.width * scale, size.height * scale};
    // The new content size may leave the old offset outside the limits. This must follow the size
    // change, because the limits derive from it.
    setContentOffset(clamped(contentOffset()));
    delegate->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(const gfx::Rect& rect, bool animated)
{
    const gfx::Rect area = rect.standardized();
    if (area.isEmpty())
        return;
    const gfx::Size size = bounds().size;
    // The smaller ratio lets the whole rectangle fit. For 100 by 100 in a view of 320 by 480 that
    // is 3.2, not 4.8.
    setZoomScale(std::min(size.width / area.width(), size.height / area.height()), animated);
    // Uses the scale that was really reached, not the one asked for. If the maximum is 2, a
    // rectangle at (50, 40) is scrolled to (100, 80), before clamping.
    setContentOffset(clamped({area.minX() * zoomScale_, area.minY() * zoomScale_}), animated);
}

void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer)
{
    // Duplicates aren't filtered: an observer added twice is told twice, and one removal drops
    // both entries.
    observers_.push_back(std::move(observer));
}

void ScrollView::removeScrollObserver(const ScrollViewDelegate* observer)
{
    std::erase_if(observers_, [observer](const std::weak_ptr<ScrollViewDelegate>& entry) {
        auto alive = entry.lock();
        // Entries whose observer has died are swept out along the way.
        return !alive || alive.get() == observer;
    });
}

void ScrollView::notify(const std::function<void(ScrollViewDelegate&)>& call)
{
    // A callback may drop the last outside reference to this view, so one is held until all have
    // been told.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        call(*delegate);
    // Iterates over a copy because a callback may add or remove observers. One removed during the
    // round is still told if it is alive; one added waits for the next round.
    const auto observers = observers_;
    for (const auto& entry : observers) {
        if (auto observer = entry.lock())
            call(*observer);
    }
}

void ScrollView::contentOffsetDidChange() { }

bool ScrollView::canScrollHorizontally() const
{
    // Content that exactly fills the bounds, insets included, doesn't scroll unless the axis
    // always bounces.
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != pan_.get())
        return View::gestureRecognizerShouldBegin(recognizer);
    if (!scrollEnabled_)
        return false;
    // A drag along an axis the content cannot move on is left to the views around it.
    const gfx::Point translation = pan_->translationInView(this);
    // An even diagonal counts as vertical, the same choice handlePan makes when it locks the axis.
    if (std::abs(translation.x) > std::abs(translation.y))
        return canScrollHorizontally();
    return canScrollVertically();
}

// MARK: dragging

gfx::Point ScrollView::rubberBanded(gfx::Point offset) const
{
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Point maximum = maximumContentOffset();
    auto axis = [this](double value, double low, double high) {
        // Past a limit the content follows at half the finger's distance: with a lower limit of 0,
        // a wanted offset of -40 becomes -20. Without bouncing it stops at the limit.
        if (value < low)
            return bounces_ ? low - (low - value) / 2 : low;
        if (value > high)
            return bounces_ ? high + (value - high) / 2 : high;
        return value;
    };
    return {axis(offset.x, minimum.x, maximum.x), axis(offset.y, minimum.y, maximum.y)};
}

void ScrollView::handlePan()
{
    // Held for the whole step, since the delegate calls below may release the view.
    auto self = sharedView();
    switch (pan_->state()) {
    case GestureRecognizerState::Began: {
        // A finger catches moving content. The motion has to stop before the start offset is read,
        // or the next tick would pull the content away from the drag.
        stopMotion();
        tracking_ = true;
        dragging_ = true;
        dragStartOffset_ = contentOffset();
        const gfx::Size size = bounds().size;
        // The page nearest to where the drag began, from which restingOffset allows one page
        // either way. Offset 640 in a view 320 wide is page 2; a view without extent counts as
        // page 0.
        dragStartPage_ = {size.width > 0 ? std::round(dragStartOffset_.x / size.width) : 0,
            size.height > 0 ? std::round(dragStartOffset_.y / size.height) : 0};
        lockedAxis_ = 0;
        if (directionalLock_) {
            const gfx::Point translation = pan_->translationInView(this);
            lockedAxis_ = std::abs(translation.x) > std::abs(translation.y) ? 1 : 2;
        }
        notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewWillBeginDragging(*this); });
        // The pan has already travelled some way when it begins, so that distance is applied at
        // once.
        [[fallthrough]];
    }
    case GestureRecognizerState::Changed: {
        const gfx::Point translation = pan_->translationInView(this);
        // Worked out from the start offset and the total translation, not added to the last step,
        // so rubber banding doesn't build up. The content moves against the offset: from 100, a
        // finger 30 points to the left gives 130.
        gfx::Point offset = dragStartOffset_;
        if (canScrollHorizontally() && lockedAxis_ != 2)
            offset.x -= translation.x;
        if (canScrollVertically() && lockedAxis_ != 1)
            offset.y -= translation.y;
        setContentOffset(rubberBanded(offset));
        break;
    }
    case GestureRecognizerState::Ended:
    // A cancelled drag settles like a finished one, since it may have left the content past its
    // limits or between pages.
    case GestureRecognizerState::Cancelled:
        finishDrag();
        break;
    case GestureRecognizerState::Possible:
    case GestureRecognizerState::Failed:
        break;
    }
}

gfx::Point ScrollView::restingOffset(gfx::Point velocity) const
{
    const gfx::Point offset = contentOffset();
    if (pagingEnabled_) {
        const gfx::Size size = bounds().size;
        auto page = [](double position, double length, double startPage, double speed) {
            if (length <= 0)
                return position;
            double target = std::round(position / length);
            // A flick overrides the nearest page. From page 1 of 320 points, offset 400 rounds
            // back to page 1, but a speed of -500 turns to page 2 at 640. A negative speed means
            // the finger moves left or up, towards later pages.
            if (std::abs(speed) >= pageFlickSpeed)
                target = speed < 0 ? startPage + 1 : startPage - 1;
            // However far the drag went, it turns one page at most.
            target = std::clamp(target, startPage - 1, startPage + 1);
            return target * length;
        };
        return clamped({page(offset.x, size.width, dragStartPage_.x, velocity.x),
            page(offset.y, size.height, dragStartPage_.y, velocity.y)});
    }
    gfx::Point target = offset;
    // At -800 points per second the content coasts 200 points further on. Slower lifts keep the
    // offset, apart from the clamping below, which brings content pulled past a limit back.
    if (std::hypot(velocity.x, velocity.y) >= restingSpeed) {
        target.x -= velocity.x * coastSeconds;
        target.y -= velocity.y * coastSeconds;
    }
    if (!canScrollHorizontally() || lockedAxis_ == 2)
        target.x = offset.x;
    if (!canScrollVertically() || lockedAxis_ == 1)
        target.y = offset.y;
    return clamped(target);
}

void ScrollView::finishDrag()
{
    auto self = sharedView();
    tracking_ = false;
    // Cleared before anyone is told, so that isDragging is already false inside the callbacks.
    dragging_ = false;
    const gfx::Point velocity = pan_->velocityInView(this);
    const bool willDecelerate = restingOffset(velocity) != contentOffset();
    notify([this, willDecelerate](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDraggingWillDecelerate(*this, willDecelerate); });
    // Computed again: whoever heard of the lift may have changed the insets (a refresh header
    // keeps itself in view).
    const gfx::Point target = restingOffset(velocity);
    if (target == contentOffset()) {
        // The listeners were promised a deceleration that is no longer needed, so its end is still
        // reported.
        if (willDecelerate)
            notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDecelerating(*this); });
        return;
    }
    // Set before the callback so that isDecelerating holds inside it. moveTo sets it again because
    // its stopMotion clears it.
    decelerating_ = true;
    notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewWillBeginDecelerating(*this); });
    moveTo(target, Motion::Deceleration);
}

void ScrollView::moveTo(gfx::Point target, Motion motion)
{
    stopMotion();
    if (motion == Motion::Deceleration)
        decelerating_ = true;
    const gfx::Point start = contentOffset();
    if (start == target) {
        decelerating_ = false;
        // An animated scroll to the present offset still reports its end, at once, so a caller
        // waiting for it isn't left hanging.
        if (motion == Motion::Animation)
            notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndScrollingAnimation(*this); });
        return;
    }
    motion_ = motion;
    const double startTime = fnd::Clock::current().monotonic();
    // The view owns the timer and the timer its callback; a strong reference here would keep the
    // view alive for as long as the timer runs.
    std::weak_ptr<View> weak = sharedView();
    animation_ = fnd::Timer::scheduled(frameInterval, true, [weak, start, target, startTime, motion](fnd::Timer& timer) {
        auto view = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!view) {
            timer.invalidate();
            return;
        }
        // Progress follows the clock, not the number of ticks, so late ticks skip ahead and don't
        // lengthen the motion. From 0 to 200, 0.15 seconds of 0.3 gives 175.
        const double t = (fnd::Clock::current().monotonic() - startTime) / scrollAnimationDuration;
        const double eased = easeOut(t);
        const gfx::Point offset{start.x + (target.x - start.x) * eased, start.y + (target.y - start.y) * eased};
        if (t < 1) {
            // Moving by hand would cancel the motion.
            gfx::Rect bounds = view->bounds();
            bounds.origin = offset;
            view->setBounds(bounds);
            view->contentOffsetDidChange();
            view->notify([&](ScrollViewDelegate& delegate) { delegate.scrollViewDidScroll(*view); });
            return;
        }
        // The timer is let go before the last callbacks, so a scroll they start gets its own
        // timer, which this step doesn't clear.
        timer.invalidate();
        view->animation_.reset();
        gfx::Rect bounds = view->bounds();
        // The last tick lands past the end of the duration, so the exact target is set without
        // easing.
        bounds.origin = target;
        view->setBounds(bounds);
        view->contentOffsetDidChange();
        view->notify([&](ScrollViewDelegate& delegate) { delegate.scrollViewDidScroll(*view); });
        if (motion == Motion::Deceleration) {
            view->decelerating_ = false;
            view->notify([&](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDecelerating(*view); });
        } else {
            view->notify([&](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndScrollingAnimation(*view); });
        }
    });
}

void ScrollView::stopMotion()
{
    // Leaves the content where it is and tells nobody; callers send any end callback themselves.
    if (animation_) {
        animation_->invalidate();
        animation_.reset();
    }
    decelerating_ = false;
}

// MARK: drawing

void ScrollView::drawBorder(gfx::Painter& painter)
{
    View::drawBorder(painter);
    // At rest no indicators are drawn.
    if (!dragging_ && !decelerating_ && !animation_)
        return;
    const gfx::Rect visible = bounds();
    painter.save();
    painter.setFillColor(gfx::Color::black().withAlpha(0.35));
    if (showsVertical_ && contentSize_.height > visible.height() && contentSize_.height > 0) {
        const double track = visible.height() - indicatorInsets_.top - indicatorInsets_.bottom;
        // With 480 of 960 points visible and no insets, the bar is 240 long; at offset 240 its
        // progress is 0.5 and it lies at y = 360. The visible origin is added because drawing
        // happens in content coordinates. Very long content still gets a bar of 7 points.
        const double length = std::max(7.0, track * visible.height() / contentSize_.height);
        // Clamped so that the bar stays on its track while the content is pulled past a limit. The
        // lower bound of 1 keeps the divisor away from zero.
        const double progress = std::clamp(visible.y() / std::max(1.0, contentSize_.height - visible.height()), 0.0, 1.0);
        const double y = visible.y() + indicatorInsets_.top + (track - length) * progress;
        painter.fillRoundedRect({visible.maxX() - indicatorThickness - 1 - indicatorInsets_.right, y, indicatorThickness, length},
            indicatorThickness / 2);
    }
    if (showsHorizontal_ && contentSize_.width > visible.width() && contentSize_.width > 0) {
        const double track = visible.width() - indicatorInsets_.left - indicatorInsets_.right;
        const double length = std::max(7.0, track * visible.width() / contentSize_.width);
        const double progress = std::clamp(visible.x() / std::max(1.0, contentSize_.width - visible.width()), 0.0, 1.0);
        const double x = visible.x() + indicatorInsets_.left + (track - length) * progress;
        painter.fillRoundedRect({x, visible.maxY() - indicatorThickness - 1 - indicatorInsets_.bottom, length, indicatorThickness},
            indicatorThickness / 2);
    }
    painter.restore();
}

std::vector<std::string> ScrollView::describedState() const
{
    auto state = View::describedState();
    const gfx::Point offset = contentOffset();
    // Left out at the origin. Fractions are cut off, so 62.9 reads as 62.
    if (offset.x != 0 || offset.y != 0)
        state.push_back("offset=" + std::to_string(static_cast<int>(offset.x)) + "," + std::to_string(static_cast<int>(offset.y)));
    return state;
}

} // namespace ui
