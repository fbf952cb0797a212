#pragma once

#include "platform/graphics/Point.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

namespace ui {

enum class AnimatedProperty { Position, Opacity };
enum class TimingCurve { Linear, EaseIn, EaseOut, EaseInOut };

// A drawn animation of one property of a view (its centre in the super view, or its
// opacity) from one value to another. Unlike View::animate it leaves the view's own values
// alone: only the rendered picture moves while it runs. Added with View::addAnimation.
class Animation {
public:
    using Value = std::variant<gfx::Point, double>;

    static std::shared_ptr<Animation> position(gfx::Point from, gfx::Point to, double duration);
    static std::shared_ptr<Animation> opacity(double from, double to, double duration);

    AnimatedProperty property() const { return property_; }
    const Value& fromValue() const { return from_; }
    const Value& toValue() const { return to_; }

    // Seconds of one pass.
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Seconds from adding to the first pass.
    double delay() const { return delay_; }
    void setDelay(double seconds) { delay_ = seconds; }
    // Passes, fractional allowed; infinity repeats for ever. 0 counts as 1.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    static constexpr double repeatForever = std::numeric_limits<double>::infinity();
    // Each pass is followed by the same pass backwards.
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    TimingCurve timingCurve() const { return curve_; }
    void setTimingCurve(TimingCurve curve) { curve_ = curve; }
    // When false the animation stays on the view after it ends, and with fillsForwards the
    // view keeps showing the end value.
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    bool fillsForwards() const { return fillsForwards_; }
    void setFillsForwards(bool fills) { fillsForwards_ = fills; }

    // Called on the main thread when the animation ends (true) or is removed or replaced
    // before its end (false).
    std::function<void(bool finished)> onFinished;

    // Seconds from adding to the end of the last pass; infinity when it repeats for ever.
    double totalDuration() const;
    // The drawn value `elapsed` seconds after adding; nothing when the animation does not
    // show (before its delay, or after its end without filling forwards).
    std::optional<Value> valueAt(double elapsed) const;

private:
    Animation(AnimatedProperty property, Value from, Value to, double duration);
    double progressAt(double elapsed) const;

    AnimatedProperty property_;
    Value from_;
    Value to_;
    double duration_;
    double delay_ = 0;
    double repeatCount_ = 1;
    bool autoreverses_ = false;
    TimingCurve curve_ = TimingCurve::EaseInOut;
    bool removedOnCompletion_ = true;
    bool fillsForwards_ = false;
};

} // namespace ui
