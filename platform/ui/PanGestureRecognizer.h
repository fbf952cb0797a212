#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <limits>

namespace ui {

// Begins once the fingers have moved 10 points from where they touched down, reports every
// move as Changed and the lift as Ended.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double hysteresis = 10;

    static std::shared_ptr<PanGestureRecognizer> create();
    static std::shared_ptr<PanGestureRecognizer> create(std::weak_ptr<const void> target, Action action);

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = touches; }
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int touches) { maximumTouches_ = touches; }

    // How far the fingers have moved since touching down, in the view's coordinates.
    gfx::Point translationInView(const View* view) const;
    // Makes the translation read `translation` from here on.
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second in the view's coordinates, over the last move.
    gfx::Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point rawTranslation(const View* view) const;
    gfx::Point toView(gfx::Point windowPoint, const View* view) const;

    int minimumTouches_ = 1;
    int maximumTouches_ = std::numeric_limits<int>::max();
    gfx::Point start_;
    gfx::Point adjustment_;
    gfx::Point lastPoint_;
    double lastTime_ = 0;
    gfx::Point velocity_;
    std::weak_ptr<Window> window_;
};

} // namespace ui
