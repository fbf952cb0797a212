/*
 * Keeps a finger's current and previous location in window coordinates and converts them to a
 * view's coordinates on request, going through the window the touch belongs to.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

Touch::Touch(std::shared_ptr<Window> window, gfx::Point locationInWindow, double timestamp, int tapCount)
    : location_(locationInWindow)
    , previousLocation_(locationInWindow)
    , timestamp_(timestamp)
    , tapCount_(tapCount)
    , window_(window)
{
}

gfx::Point Touch::locationInView(const View* view) const
{
    auto window = window_.lock();
    // Without a view, or once the window is gone, the stored window location is returned
    // unconverted.
    if (!view || !window)
        return location_;
    return view->convertPointFromView(location_, window.get());
}

gfx::Point Touch::previousLocationInView(const View* view) const
{
    auto window = window_.lock();
    if (!view || !window)
        return previousLocation_;
    return view->convertPointFromView(previousLocation_, window.get());
}

void Touch::update(TouchPhase phase, gfx::Point locationInWindow, double timestamp)
{
    // Must come before location_ is overwritten, or both locations would be the same.
    previousLocation_ = location_;
    location_ = locationInWindow;
    phase_ = phase;
    timestamp_ = timestamp;
}

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet result;
    for (const auto& touch : touches_) {
        // A null view matches the touches that hit nothing or whose view has since been destroyed.
        if (touch->view().get() == view)
            result.push_back(touch);
    }
    return result;
}

} // namespace ui
