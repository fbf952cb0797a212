/*
 * Counts taps and ends in Ended once enough were made with the right number of fingers, or in
 * Failed as soon as one breaks the rules. Each tap records its start point and the most fingers
 * down at once, which touchesEnded checks when the last finger lifts. Between taps the state stays
 * Possible while a timer waits for the next.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double distance(gfx::Point a, gfx::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// How far the second tap of a double tap may land from the first.
constexpr double maximumTapSeparation = 45;

} // namespace

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create()
{
    return std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(std::weak_ptr<const void> target, Action action)
{
    auto recognizer = create();
    recognizer->addTarget(std::move(target), std::move(action));
    return recognizer;
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    const gfx::Point point = centroidInWindow();
    if (touches().size() == 1) {
        tapStart_ = point;
        mostTouches_ = 0;
        // Later taps are measured from the first one, not the previous one, so a series cannot
        // drift across the screen.
        if (taps_ == 0)
            firstTapStart_ = point;
        else if (distance(point, firstTapStart_) > maximumTapSeparation) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
    // Keeps the peak, because the fingers of one tap may land and lift at different moments.
    mostTouches_ = std::max(mostTouches_, touches().size());
    if (mostTouches_ > static_cast<std::size_t>(std::max(1, touchesRequired_)))
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (const auto& touch : touches) {
        if (distance(touch->locationInView(nullptr), tapStart_) > allowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // The tap is over when its last finger lifts.
    if (this->touches().size() > 1)
        return;
    if (mostTouches_ != static_cast<std::size_t>(std::max(1, touchesRequired_))) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    ++taps_;
    if (taps_ >= std::max(1, tapsRequired_)) {
        setState(GestureRecognizerState::Ended);
        return;
    }
    std::weak_ptr<TapGestureRecognizer> weak = std::static_pointer_cast<TapGestureRecognizer>(shared_from_this());
    const auto expected = generation();
    const int taps = taps_;
    // The timer is not cancelled, so it acts only if the generation, tap count and state are
    // unchanged. As the count rises on lifting, the next tap must be finished, not just begun,
    // within the interval.
    fnd::RunLoop::main().performAfter(maximumTapInterval, weak, [weak, expected, taps] {
        auto self = weak.lock();
        if (self && self->generation() == expected && self->taps_ == taps
            && self->state() == GestureRecognizerState::Possible)
            self->setState(GestureRecognizerState::Failed);
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::reset()
{
    taps_ = 0;
    mostTouches_ = 0;
}

} // namespace ui
