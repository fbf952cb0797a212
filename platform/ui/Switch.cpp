/*
 * Draws and flips a two-state switch whose whole state is on_. The control tracks the touch, and
 * endTracking turns a release inside into a change and an event.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Painter.h"

namespace ui {

std::shared_ptr<Switch> Switch::create(const gfx::Rect& frame)
{
    return std::make_shared<Switch>(frame);
}

// Only the frame's origin is used; the size is always the fixed one.
Switch::Switch(const gfx::Rect& frame)
    : Control({frame.origin, size})
{
    setOpaque(false);
}

void Switch::setOn(bool on, bool)
{
    on_ = on;
}

void Switch::endTracking(gfx::Point, bool inside)
{
    if (!inside)
        return;
    // Flipped before sending, so handlers calling isOn() read the new value.
    on_ = !on_;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const gfx::Rect track = rect.standardized();
    const double radius = track.height() / 2;
    if (on_) {
        painter.setFillColor(onTint_);
        painter.fillRoundedRect(track, radius);
    } else {
        painter.setFillColor(gfx::Color::white());
        painter.fillRoundedRect(track, radius);
        painter.setStrokeColor(gfx::Color::fromWhite(0.9));
        painter.setLineWidth(1.5);
        // Insetting by half the line width keeps the stroke within the track.
        painter.strokeRoundedRect(track.insetBy(0.75, 0.75), radius - 0.75);
    }
    const double knob = track.height() - 3;
    // The knob keeps 1.5 points from the edges: in a 51 by 31 track it is 28 wide, at x = 21.5
    // when on and 1.5 when off.
    const double x = on_ ? track.maxX() - knob - 1.5 : track.x() + 1.5;
    const gfx::Rect thumb{x, track.y() + 1.5, knob, knob};
    painter.setFillColor(thumbTint_);
    painter.fillEllipse(thumb);
    painter.setStrokeColor(gfx::Color::fromWhite(0.8));
    painter.setLineWidth(0.5);
    painter.strokeEllipse(thumb);
}

std::vector<std::string> Switch::describedState() const
{
    auto words = Control::describedState();
    words.insert(words.begin(), on_ ? "on" : "off");
    return words;
}

} // namespace ui
