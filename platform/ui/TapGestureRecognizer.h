#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognizes a number of taps, each with a number of fingers, that stay within 10 points of
// where they touched down; successive taps must follow within 0.35 seconds.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double allowableMovement = 10;
    static constexpr double maximumTapInterval = 0.35;

    static std::shared_ptr<TapGestureRecognizer> create();
    static std::shared_ptr<TapGestureRecognizer> create(std::weak_ptr<const void> target, Action action);

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t mostTouches_ = 0;
    gfx::Point tapStart_;
    gfx::Point firstTapStart_;
};

} // namespace ui
