#pragma once

#include "platform/graphics/Point.h"

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touching down to lifting. Locations are kept in the
// window's coordinates. Made by whoever plays the finger (Driver, the jobclient program),
// moved with update() and handed to Window::sendEvent. Main thread only.
class Touch {
public:
    // `timestamp` in seconds of the clock's monotonic time.
    Touch(std::shared_ptr<Window> window, gfx::Point locationInWindow, double timestamp, int tapCount = 1);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // The view the touch hit when it began; nothing when it hit none.
    std::shared_ptr<View> view() const { return view_.lock(); }

    // nullptr gives the window's coordinates.
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;

    // The recognizers the touch is delivered to, from the hit view up to the window.
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // The next state of the finger; the previous location is remembered.
    void update(TouchPhase phase, gfx::Point locationInWindow, double timestamp);

private:
    friend class Window;
    friend class GestureRecognizer;

    TouchPhase phase_ = TouchPhase::Began;
    gfx::Point location_;
    gfx::Point previousLocation_;
    double timestamp_;
    int tapCount_;
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    // Cleared once a recognizer has cancelled the touch in its view.
    bool deliversToView_ = true;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches that changed together, delivered at once.
class Event {
public:
    Event(TouchSet touches, double timestamp)
        : touches_(std::move(touches)), timestamp_(timestamp)
    {
    }

    const TouchSet& allTouches() const { return touches_; }
    double timestamp() const { return timestamp_; }
    // The touches whose hit view is `view`.
    TouchSet touchesForView(const View* view) const;

private:
    TouchSet touches_;
    double timestamp_;
};

} // namespace ui
