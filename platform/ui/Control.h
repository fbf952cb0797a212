#pragma once

#include "platform/ui/Flags.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/TargetActionList.h"

namespace ui {

enum class ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};
template <>
struct IsFlagSet<ControlEvent> : std::true_type { };

enum class ControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
template <>
struct IsFlagSet<ControlState> : std::true_type { };

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that people operate: it tracks a touch (highlighted while the finger is on it) and
// sends actions for the events of its use. A disabled control ignores touches, which then go
// on along the responder chain.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    // How far outside its bounds a finger may drift and still count as inside.
    static constexpr double touchSlop = 70;

    explicit Control(const gfx::Rect& frame = {});

    // The action is skipped once the target has gone away.
    void addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events);
    // An action owned by the control itself.
    void addAction(Action action, ControlEvent events);
    // A null target removes every action for the events.
    void removeTarget(const void* target, ControlEvent events = ControlEvent::AllEvents);
    std::vector<const void*> allTargets() const { return actions_.targets(); }
    void sendActionsForControlEvents(ControlEvent events);

    ControlState state() const;
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment) { horizontalAlignment_ = alignment; }
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment) { verticalAlignment_ = alignment; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    // A single-finger single tap recognizer of another view does not take taps from a control.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    std::vector<std::string> describedState() const override;

protected:
    // Tracking hooks for subclasses, in the control's coordinates. beginTracking returning
    // false stops tracking the touch.
    virtual bool beginTracking(gfx::Point point);
    virtual void continueTracking(gfx::Point point);
    virtual void endTracking(gfx::Point point, bool inside);
    virtual void cancelTracking();
    // Whether a point counts as inside for tracking.
    bool isInsideForTracking(gfx::Point point) const;

private:
    internal::TargetActionList<Control, ControlEvent> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
};

} // namespace ui
