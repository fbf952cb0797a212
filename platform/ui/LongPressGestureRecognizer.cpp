/*
 * Recognises fingers held still, using a timer on the main run loop and the gesture states of the
 * base class. The timer starts when the required number of touches is down, and pressHeld turns
 * Possible into Began if nothing has failed the gesture meanwhile. From then on a move gives
 * Changed, a lift Ended and a cancellation Cancelled.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create()
{
    return std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer());
}

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(std::weak_ptr<const void> target,
    Action action)
{
    auto recognizer = create();
    recognizer->addTarget(std::move(target), std::move(action));
    return recognizer;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    // A required count below one is taken as one. Too many fingers fail the gesture; too few leave
    // it waiting for more.
    if (touches().size() > static_cast<std::size_t>(std::max(1, touchesRequired_))) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (touches().size() != static_cast<std::size_t>(std::max(1, touchesRequired_)))
        return;
    start_ = centroidInWindow();
    std::weak_ptr<LongPressGestureRecognizer> weak
        = std::static_pointer_cast<LongPressGestureRecognizer>(shared_from_this());
    // Noted so that a timer whose generation has passed does nothing when it fires; the weak
    // pointer keeps the callback from prolonging the recognizer's life.
    const auto expected = generation();
    fnd::RunLoop::main().performAfter(minimumPressDuration_, weak, [weak, expected] {
        if (auto self = weak.lock())
            self->pressHeld(expected);
    });
}

void LongPressGestureRecognizer::pressHeld(std::uint64_t expectedGeneration)
{
    if (generation() != expectedGeneration || state() != GestureRecognizerState::Possible
        || touches().size() < static_cast<std::size_t>(std::max(1, touchesRequired_)))
        return;
    setState(GestureRecognizerState::Began);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Possible) {
        const gfx::Point point = centroidInWindow();
        // The distance is a straight line from the start: with the default of 10, a shift of 6 and
        // 8 is exactly 10 and passes, while 7 and 8 is about 10.6 and fails.
        if (std::hypot(point.x - start_.x, point.y - start_.y) > allowableMovement_)
            setState(GestureRecognizerState::Failed);
        return;
    }
    setState(GestureRecognizerState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // Lifting before the timer has fired lands in the other branch, so a quick tap fails.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else
        setState(GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else
        setState(GestureRecognizerState::Failed);
}

} // namespace ui
