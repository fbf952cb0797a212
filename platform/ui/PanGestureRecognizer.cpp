/*
 * Tracks the centroid of the fingers in window coordinates and turns it into a translation and a
 * velocity for whichever view asks. touchesBegan sets the starting point, touchesMoved measures
 * against it until the pan begins and then reports each change, and the end or cancel handlers
 * close the gesture. Conversion to a view happens only on reading, through toView, so the stored
 * points do not depend on a view.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace ui {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create()
{
    return std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
}

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(std::weak_ptr<const void> target, Action action)
{
    auto recognizer = create();
    recognizer->addTarget(std::move(target), std::move(action));
    return recognizer;
}

gfx::Point PanGestureRecognizer::toView(gfx::Point windowPoint, const View* view) const
{
    // A null view means window coordinates, so the point is already right.
    if (!view)
        return windowPoint;
    auto window = window_.lock();
    return view->convertPointFromView(windowPoint, window.get());
}

gfx::Point PanGestureRecognizer::rawTranslation(const View* view) const
{
    // Both points are converted before subtracting, so the view's position cancels out and only
    // its scale or rotation affects the result.
    const gfx::Point now = toView(centroidInWindow(), view);
    const gfx::Point start = toView(start_, view);
    return {now.x - start.x, now.y - start.y};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const
{
    const gfx::Point raw = rawTranslation(view);
    return {raw.x + adjustment_.x, raw.y + adjustment_.y};
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view)
{
    const gfx::Point raw = rawTranslation(view);
    // Stores the difference from the raw movement: with 30 raw, setting 0 stores -30, and at 45
    // raw the translation reads 15. The adjustment is in this view's coordinates, so read it back
    // with the same view.
    adjustment_ = {translation.x - raw.x, translation.y - raw.y};
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (!view)
        return velocity_;
    // Velocity is a direction, not a position; subtracting the converted origin removes the view's
    // offset from it.
    const gfx::Point origin = toView({0, 0}, view);
    const gfx::Point moved = toView(velocity_, view);
    return {moved.x - origin.x, moved.y - origin.y};
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    // Too many fingers fail the gesture only before it has begun; a pan under way carries on. A
    // maximum below 1 counts as 1.
    if (this->touches().size() > static_cast<std::size_t>(std::max(1, maximumTouches_))) {
        if (state() == GestureRecognizerState::Possible)
            setState(GestureRecognizerState::Failed);
        return;
    }
    window_ = touches.front()->window();
    if (state() == GestureRecognizerState::Possible) {
        // Each finger added before the pan begins restarts the measurement, so the jump of the
        // centroid does not count as movement.
        start_ = centroidInWindow();
        adjustment_ = {};
    }
    lastPoint_ = centroidInWindow();
    lastTime_ = touches.front()->timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    const gfx::Point point = centroidInWindow();
    const double time = touches.empty() ? lastTime_ : touches.front()->timestamp();
    // With no time passed the previous velocity stays, which avoids dividing by zero.
    if (time > lastTime_)
        velocity_ = {(point.x - lastPoint_.x) / (time - lastTime_), (point.y - lastPoint_.y) / (time - lastTime_)};
    lastPoint_ = point;
    lastTime_ = time;
    if (state() == GestureRecognizerState::Possible) {
        const bool enoughTouches = this->touches().size() >= static_cast<std::size_t>(std::max(1, minimumTouches_));
        // The distance is straight-line and inclusive: a move of 6 across and 8 down is exactly 10
        // and begins the pan. Those points stay in the translation.
        if (enoughTouches && std::hypot(point.x - start_.x, point.y - start_.y) >= hysteresis)
            setState(GestureRecognizerState::Began);
        return;
    }
    setState(GestureRecognizerState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Possible) {
        if (touches().size() <= 1)
            setState(GestureRecognizerState::Failed);
        return;
    }
    // With a minimum of 1, two touches listed here give Changed and one gives Ended.
    if (touches().size() > static_cast<std::size_t>(std::max(1, minimumTouches_)))
        setState(GestureRecognizerState::Changed);
    else
        setState(GestureRecognizerState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
    else
        setState(GestureRecognizerState::Cancelled);
}

void PanGestureRecognizer::reset()
{
    adjustment_ = {};
    velocity_ = {};
}

} // namespace ui
