/*
 * Tracks whether the keyboard is up and which input owns it, and announces changes as
 * notifications; nothing is drawn here. show and hide change the shared instance's state first and
 * then post the will and did notifications back to back, so observers already see the new
 * visibility. A living Handover turns a hide into a pending one, which a following show cancels or
 * the end of the last Handover carries out.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

fnd::Value rectValue(const gfx::Rect& rect)
{
    fnd::Value value = fnd::Value::object();
    value["x"] = rect.x();
    value["y"] = rect.y();
    value["width"] = rect.width();
    value["height"] = rect.height();
    return value;
}

} // namespace

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

gfx::Rect Keyboard::shownFrame() const
{
    const gfx::Rect screen = Screen::main().orientedBounds();
    return {0, screen.height() - height, screen.width(), height};
}

gfx::Rect Keyboard::hiddenFrame() const
{
    const gfx::Rect screen = Screen::main().orientedBounds();
    return {0, screen.height(), screen.width(), height};
}

void Keyboard::post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) const
{
    fnd::Value info = fnd::Value::object();
    info[frameBeginKey] = rectValue(begin);
    info[frameEndKey] = rectValue(end);
    info[animationDurationKey] = animationDuration;
    fnd::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void Keyboard::show(const std::shared_ptr<Responder>& owner)
{
    // Ownership moves even when the keyboard is already up, so passing from one input to another
    // posts nothing, and a hide still pending is dropped.
    owner_ = owner;
    hidePending_ = false;
    if (visible_)
        return;
    visible_ = true;
    post(willShowNotification, hiddenFrame(), shownFrame());
    post(didShowNotification, hiddenFrame(), shownFrame());
}

void Keyboard::hide(const Responder* owner)
{
    if (!visible_)
        return;
    // An owner that has gone away counts as the one hiding.
    if (auto current = owner_.lock(); current && current.get() != owner)
        return;
    owner_.reset();
    // The owner is let go, but the keyboard counts as visible until the handover ends.
    if (handovers_ > 0) {
        hidePending_ = true;
        return;
    }
    visible_ = false;
    post(willHideNotification, shownFrame(), hiddenFrame());
    post(didHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::reset()
{
    visible_ = false;
    owner_.reset();
    handovers_ = 0;
    hidePending_ = false;
}

Keyboard::Handover::Handover()
{
    ++shared().handovers_;
}

Keyboard::Handover::~Handover()
{
    Keyboard& keyboard = shared();
    // reset may have zeroed the count while a handover was alive; the check keeps it from going
    // negative.
    if (keyboard.handovers_ > 0)
        --keyboard.handovers_;
    if (keyboard.handovers_ == 0 && keyboard.hidePending_ && keyboard.owner_.expired() && keyboard.visible_) {
        keyboard.hidePending_ = false;
        keyboard.visible_ = false;
        keyboard.post(willHideNotification, keyboard.shownFrame(), keyboard.hiddenFrame());
        keyboard.post(didHideNotification, keyboard.shownFrame(), keyboard.hiddenFrame());
    }
}

gfx::Rect Keyboard::frameFromUserInfo(const fnd::Value& userInfo, std::string_view key)
{
    // A missing coordinate reads as 0, so a partial object still gives a rectangle.
    const fnd::Value* frame = fnd::member(userInfo, key);
    if (!frame)
        return {};
    const auto read = [frame](std::string_view name) {
        const fnd::Value* value = fnd::member(*frame, name);
        return value ? fnd::doubleValue(*value) : 0.0;
    };
    return {read("x"), read("y"), read("width"), read("height")};
}

} // namespace ui
