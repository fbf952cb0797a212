#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

#include <memory>
#include <string_view>

namespace ui {

class Responder;

// The on-screen keyboard: a standard 216-point keyboard along the bottom of the screen,
// shown while a text input is first responder. Its appearance and disappearance are posted
// on the default notification centre, synchronously, with user info holding the frames
// (screen coordinates, objects {"x","y","width","height"}) and the animation's duration in
// seconds. Main thread only.
class Keyboard {
public:
    static constexpr const char* willShowNotification = "KeyboardWillShowNotification";
    static constexpr const char* didShowNotification = "KeyboardDidShowNotification";
    static constexpr const char* willHideNotification = "KeyboardWillHideNotification";
    static constexpr const char* didHideNotification = "KeyboardDidHideNotification";
    static constexpr const char* frameBeginKey = "frameBegin";
    static constexpr const char* frameEndKey = "frameEnd";
    static constexpr const char* animationDurationKey = "animationDuration";
    static constexpr double height = 216;
    static constexpr double animationDuration = 0.25;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Where the keyboard stands when shown.
    gfx::Rect shownFrame() const;
    // Just below the screen, where it comes from and goes to.
    gfx::Rect hiddenFrame() const;
    // The text input keys go to; nothing when the keyboard is down.
    std::shared_ptr<Responder> owner() const { return owner_.lock(); }

    // Called by a text input that has become first responder.
    void show(const std::shared_ptr<Responder>& owner);
    // Called by a text input that has resigned; nothing happens unless it owns the keyboard.
    void hide(const Responder* owner);
    // Down at once, without notifications (between tests).
    void reset();

    // While one lives, an input that resigns leaves the keyboard up for the input that is
    // taking over; if none takes over, the keyboard goes down when the last one ends.
    class Handover {
    public:
        Handover();
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;
    };

    // The frame under `key` of a keyboard notification's user info; empty when absent.
    static gfx::Rect frameFromUserInfo(const fnd::Value& userInfo, std::string_view key);

private:
    Keyboard() = default;
    void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) const;

    bool visible_ = false;
    std::weak_ptr<Responder> owner_;
    int handovers_ = 0;
    bool hidePending_ = false;
};

} // namespace ui
