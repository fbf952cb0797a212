#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum class SwipeDirection : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };
template <>
struct IsFlagSet<SwipeDirection> : std::true_type { };

// Recognizes a quick stroke in one of its directions: at least 50 points along it, mostly
// straight, within half a second of touching down.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;

    static std::shared_ptr<SwipeGestureRecognizer> create();
    static std::shared_ptr<SwipeGestureRecognizer> create(std::weak_ptr<const void> target, Action action);

    // Right by default.
    SwipeDirection direction() const { return direction_; }
    void setDirection(SwipeDirection direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    // True when the stroke so far is a swipe; fails the recognizer when it can no longer be one.
    bool judge(double time);

    SwipeDirection direction_ = SwipeDirection::Right;
    int touchesRequired_ = 1;
    gfx::Point start_;
    double startTime_ = 0;
};

} // namespace ui
