/*
 * Turns a touch sequence into a swipe by comparing the centre of the fingers with where it was at
 * touch-down. touchesBegan records the start point and time, and judge tests distance and
 * straightness against them. Moves and the lift both call judge, so a swipe can be recognized
 * before the finger leaves the screen.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create()
{
    return std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
}

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create(std::weak_ptr<const void> target,
    Action action)
{
    auto recognizer = create();
    recognizer->addTarget(std::move(target), std::move(action));
    return recognizer;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // A finger too many fails at once, while too few just wait. Each finger that lands restarts
    // the point and time below, so a two-finger swipe is measured from the second one. A required
    // count under 1 is treated as 1.
    if (this->touches().size() > static_cast<std::size_t>(std::max(1, touchesRequired_))) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    start_ = centroidInWindow();
    startTime_ = touches.empty() ? 0 : touches.front()->timestamp();
}

bool SwipeGestureRecognizer::judge(double time)
{
    const gfx::Point point = centroidInWindow();
    const double dx = point.x - start_.x;
    const double dy = point.y - start_.y;
    struct Way {
        SwipeDirection direction;
        double along;
        double across;
    };
    // Each way turns the movement into a distance along it, positive when going that way, and a
    // drift across it. y grows downwards, hence -dy for Up.
    const Way ways[] = {{SwipeDirection::Right, dx, dy}, {SwipeDirection::Left, -dx, dy},
        {SwipeDirection::Down, dy, dx}, {SwipeDirection::Up, -dy, dx}};
    for (const Way& way : ways) {
        // The drift may be at most half the distance: 60 points along allows 30 across, so 20
        // passes and 40 does not.
        if (hasAny(direction_, way.direction) && way.along >= minimumDistance
            && std::abs(way.across) <= way.along / 2)
            return true;
    }
    // Reached only when no direction matched. A matching stroke returns true however late it is,
    // which is why both callers check the duration as well.
    if (time - startTime_ > maximumDuration)
        setState(GestureRecognizerState::Failed);
    return false;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (touches.empty() || this->touches().size() != static_cast<std::size_t>(std::max(1, touchesRequired_)))
        return;
    const double time = touches.front()->timestamp();
    if (judge(time) && time - startTime_ <= maximumDuration)
        setState(GestureRecognizerState::Ended);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    const double time = touches.empty() ? startTime_ : touches.front()->timestamp();
    // A swipe recognized during a move has already ended, and must not be reported again on the
    // lift.
    if (state() != GestureRecognizerState::Possible)
        return;
    // judge may itself set Failed, so the state is tested again before failing here.
    if (judge(time) && time - startTime_ <= maximumDuration)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    setState(GestureRecognizerState::Failed);
}

} // namespace ui
