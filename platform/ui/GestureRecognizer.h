#pragma once

#include "platform/graphics/Point.h"
#include "platform/ui/Flags.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/TargetActionList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace ui {

class GestureRecognizerDelegate;
class View;

// Discrete recognizers go from Possible to Ended (recognized) or Failed; continuous ones
// through Began, Changed and Ended or Cancelled.
enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

enum class GestureActionEvents : unsigned { All = 1 };
template <>
struct IsFlagSet<GestureActionEvents> : std::true_type { };

// Watches the touches on its view and the view's subviews, ahead of the views themselves,
// and calls its actions when it recognizes its gesture. When it recognizes, the other
// recognizers of the same touches fail (unless a delegate lets them recognize together)
// and, if it cancels touches in the view, the hit view gets the touches cancelled.
// Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer();

    // Called on every change of state but Possible and Failed. A target's actions stop once
    // the target has gone away; addAction's live as long as the recognizer.
    void addTarget(std::weak_ptr<const void> target, Action action);
    void addAction(Action action);
    // A null target removes every action.
    void removeTarget(const void* target);

    GestureRecognizerState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    // Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // This recognizer waits to recognize until `other`, once it has seen touches, fails; it
    // fails itself when `other` recognizes (a single tap that waits for a double tap).
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The centre of the touches (the last place they were, once lifted); nullptr gives the
    // window's coordinates.
    gfx::Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // For the window's touch delivery.
    bool acceptsTouch(const Touch& touch);
    void receiveTouch(const std::shared_ptr<Touch>& touch, const Event& event);
    void touchDidFinish(const std::shared_ptr<Touch>& touch);

protected:
    GestureRecognizer() = default;

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible: subclasses forget what they tracked.
    virtual void reset();

    void setState(GestureRecognizerState state);
    const TouchSet& touches() const { return touches_; }
    // Bumped on every reset, so that delayed work of an earlier gesture can tell it is stale.
    std::uint64_t generation() const { return generation_; }
    gfx::Point centroidInWindow() const;

private:
    friend class View;

    void attachToView(const std::shared_ptr<View>& view);
    bool mayBegin();
    bool recognizesWith(GestureRecognizer& other);
    void failOthers();
    void cancelTouchesInViews();
    void resetIfIdle();
    static bool isFinished(GestureRecognizerState state);
    // A recognizer this one waits for is still undecided.
    bool waitsForOthers() const;
    // Tells the recognizers waiting on this one that it recognized or failed.
    void settleDependents(bool recognized);

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    internal::TargetActionList<GestureRecognizer, GestureActionEvents> actions_;
    TouchSet touches_;
    gfx::Point lastLocation_;
    std::uint64_t generation_ = 0;
    // Touched since the last reset.
    bool engaged_ = false;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    // The state this recognizer reached while waiting for others.
    std::optional<GestureRecognizerState> deferred_;
};

} // namespace ui
