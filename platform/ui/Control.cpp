/*
 * Turns touches into highlight changes, tracking calls and control events for registered actions.
 * A touch runs through touchesBegan, touchesMoved and then touchesEnded or touchesCancelled,
 * sharing tracking_ and touchInside_ along the way. Subclasses hook in through the tracking
 * methods, which run before the events of the same step are sent. A disabled control hands its
 * touches to View instead.
 */
#include "platform/ui/Control.h"

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

Control::Control(const gfx::Rect& frame)
    : View(frame)
{
}

void Control::addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events)
{
    actions_.add(std::move(target), std::move(action), events);
}

void Control::addAction(Action action, ControlEvent events)
{
    actions_.addOwned(std::move(action), events);
}

void Control::removeTarget(const void* target, ControlEvent events)
{
    actions_.remove(target, events);
}

void Control::sendActionsForControlEvents(ControlEvent events)
{
    // An action may release the control, so it is held until the sending is done.
    auto self = sharedView();
    actions_.send(*this, events);
}

// The flags combine: a selected control that is also disabled reports both.
ControlState Control::state() const
{
    ControlState state = ControlState::Normal;
    if (highlighted_)
        state |= ControlState::Highlighted;
    if (!enabled_)
        state |= ControlState::Disabled;
    if (selected_)
        state |= ControlState::Selected;
    return state;
}

void Control::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // Once disabled, the control no longer handles the touch in progress, so the highlight has to
    // be cleared here.
    if (!enabled)
        highlighted_ = false;
    setNeedsLayout();
}

void Control::setSelected(bool selected)
{
    selected_ = selected;
    setNeedsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsLayout();
}

bool Control::isInsideForTracking(gfx::Point point) const
{
    // Negative insets grow the bounds by touchSlop on each side, so a finger slightly off the
    // control still counts as inside.
    return bounds().standardized().insetBy(-touchSlop, -touchSlop).contains(point);
}

// Returning false stops the later continue, end and cancel calls for this touch; the highlight and
// the control events go on regardless.
bool Control::beginTracking(gfx::Point)
{
    return true;
}

void Control::continueTracking(gfx::Point) { }
void Control::endTracking(gfx::Point, bool) { }
void Control::cancelTracking() { }

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!enabled_ || touches.empty()) {
        View::touchesBegan(touches, event);
        return;
    }
    auto self = sharedView();
    const gfx::Point point = touches.front()->locationInView(this);
    tracking_ = beginTracking(point);
    touchInside_ = true;
    setHighlighted(true);
    // A repeated tap sends both flags in one call, so actions for plain TouchDown hear of it as
    // well.
    if (touches.front()->tapCount() > 1)
        sendActionsForControlEvents(ControlEvent::TouchDown | ControlEvent::TouchDownRepeat);
    else
        sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (!enabled_ || touches.empty()) {
        View::touchesMoved(touches, event);
        return;
    }
    auto self = sharedView();
    const gfx::Point point = touches.front()->locationInView(this);
    const bool inside = isInsideForTracking(point);
    // Kept before the overwrite to detect a crossing. Leaving sends TouchDragOutside with
    // TouchDragExit, coming back sends TouchDragInside with TouchDragEnter, and a move that
    // crosses nothing sends just the first of the pair.
    const bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_)
        continueTracking(point);
    ControlEvent events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (inside != wasInside)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!enabled_ || touches.empty()) {
        View::touchesEnded(touches, event);
        return;
    }
    auto self = sharedView();
    const gfx::Point point = touches.front()->locationInView(this);
    const bool inside = isInsideForTracking(point);
    touchInside_ = inside;
    // Highlight and tracking are finished before the event goes out, so actions find the control
    // at rest.
    setHighlighted(false);
    if (tracking_)
        endTracking(point, inside);
    tracking_ = false;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    // An empty touch set is accepted here, since no location is read.
    if (!enabled_) {
        View::touchesCancelled(touches, event);
        return;
    }
    auto self = sharedView();
    setHighlighted(false);
    if (tracking_)
        cancelTracking();
    tracking_ = false;
    touchInside_ = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    auto tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    // Refuses a single-tap, single-touch recognizer that belongs to another view, so a tap on the
    // control is not taken by, say, a container's recognizer. The control's own recognizers and
    // those wanting more taps or touches are left to View.
    if (tap && tap->view().get() != this && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1)
        return false;
    return View::gestureRecognizerShouldBegin(recognizer);
}

std::vector<std::string> Control::describedState() const
{
    std::vector<std::string> words;
    if (selected_)
        words.push_back("selected");
    if (highlighted_)
        words.push_back("highlighted");
    if (!enabled_)
        words.push_back("disabled");
    return words;
}

} // namespace ui
