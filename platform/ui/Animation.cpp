/*
 * Turns the seconds since an animation was added into the value to draw, without changing any
 * state. valueAt first decides from the delay and totalDuration whether anything shows, then
 * blends the two end values by the share that progressAt works out from pass, direction and curve.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

namespace ui {

Animation::Animation(AnimatedProperty property, Value from, Value to, double duration)
    : property_(property), from_(std::move(from)), to_(std::move(to)), duration_(duration)
{
}

std::shared_ptr<Animation> Animation::position(gfx::Point from, gfx::Point to, double duration)
{
    return std::shared_ptr<Animation>(new Animation(AnimatedProperty::Position, from, to, duration));
}

std::shared_ptr<Animation> Animation::opacity(double from, double to, double duration)
{
    return std::shared_ptr<Animation>(new Animation(AnimatedProperty::Opacity, from, to, duration));
}

double Animation::totalDuration() const
{
    const double passes = repeatCount_ > 0 ? repeatCount_ : 1;
    // Returned before the multiplication, since a zero duration times infinity would be NaN.
    if (std::isinf(passes))
        return passes;
    return std::max(0.0, delay_) + std::max(0.0, duration_) * passes * (autoreverses_ ? 2 : 1);
}

double Animation::progressAt(double elapsed) const
{
    const double active = elapsed - std::max(0.0, delay_);
    // Also keeps the divisions below from dividing by zero.
    if (duration_ <= 0)
        return autoreverses_ ? 0 : 1;
    const double cycle = duration_ * (autoreverses_ ? 2 : 1);
    const double passes = repeatCount_ > 0 ? repeatCount_ : 1;
    const double clamped = std::min(active, cycle * passes);
    double inCycle = std::fmod(clamped, cycle);
    // The exact end of a cycle counts as its end, not as the next one's start: a single 2 second
    // pass at 2 seconds gives fmod 0, set back to 2, so t is 1.
    if (inCycle == 0 && clamped > 0)
        inCycle = cycle;
    double t = inCycle / duration_;
    if (t > 1)
        t = 2 - t;
    t = std::clamp(t, 0.0, 1.0);
    switch (curve_) {
    case TimingCurve::Linear: return t;
    case TimingCurve::EaseIn: return t * t;
    case TimingCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case TimingCurve::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

std::optional<Animation::Value> Animation::valueAt(double elapsed) const
{
    if (elapsed < std::max(0.0, delay_))
        return std::nullopt;
    if (elapsed >= totalDuration() && !fillsForwards_)
        return std::nullopt;
    const double t = progressAt(elapsed);
    // The factories pair each property with its value type, so std::get finds the alternative it
    // asks for.
    if (property_ == AnimatedProperty::Opacity) {
        const double a = std::get<double>(from_);
        const double b = std::get<double>(to_);
        return Value{a + (b - a) * t};
    }
    const gfx::Point a = std::get<gfx::Point>(from_);
    const gfx::Point b = std::get<gfx::Point>(to_);
    return Value{gfx::Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}};
}

} // namespace ui
