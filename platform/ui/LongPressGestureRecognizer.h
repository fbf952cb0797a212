#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins once the fingers have stayed down for the minimum duration without moving further
// than the allowable movement; then reports each move as Changed and the lift as Ended.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create();
    static std::shared_ptr<LongPressGestureRecognizer> create(std::weak_ptr<const void> target, Action action);

    // Seconds; 0.5 by default.
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    // Points; 10 by default.
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    void pressHeld(std::uint64_t expectedGeneration);

    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    int touchesRequired_ = 1;
    gfx::Point start_;
};

} // namespace ui
