/*
 * Turns the touches handed to a recognizer into state changes and settles which recognizers of the
 * same touches may go on. receiveTouch records a touch and calls the subclass's hook for its
 * phase; setState then asks permission, fails rivals, cancels touches in the views and runs the
 * actions. A recognizer that waits for others parks its result in deferred_ until settleDependents
 * releases or drops it. touchDidFinish has to follow a touch's last receiveTouch, because a
 * finished recognizer returns to Possible once touches_ is empty.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<const void> target, Action action)
{
    actions_.add(std::move(target), std::move(action), GestureActionEvents::All);
}

void GestureRecognizer::addAction(Action action)
{
    actions_.addOwned(std::move(action), GestureActionEvents::All);
}

void GestureRecognizer::removeTarget(const void* target)
{
    actions_.remove(target, GestureActionEvents::All);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled)
        return;
    // A gesture under way becomes Cancelled, which runs the actions. An undecided one with touches
    // becomes Failed, which runs none but lets the recognizers waiting on it go ahead.
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible && !touches_.empty())
        setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    if (!other || other.get() == this)
        return;
    // Both links are weak, so neither recognizer keeps the other alive.
    requiredToFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

bool GestureRecognizer::waitsForOthers() const
{
    // An untouched recognizer is Possible too, but has no gesture that could fail, so counting it
    // could block this one for good; engaged_ leaves it out.
    return std::any_of(requiredToFail_.begin(), requiredToFail_.end(), [](const auto& weak) {
        auto other = weak.lock();
        return other && other->engaged_ && other->state_ == GestureRecognizerState::Possible;
    });
}

void GestureRecognizer::settleDependents(bool recognized)
{
    // Copied because setState below can run actions that add to the list.
    const auto dependents = dependents_;
    for (const auto& weak : dependents) {
        auto dependent = weak.lock();
        if (!dependent || !dependent->deferred_ || dependent->state_ != GestureRecognizerState::Possible)
            continue;
        // Say a single tap waits for a double tap and holds Ended here. If the double tap fails,
        // setState(Ended) goes through now; if it recognizes, the single tap fails. While another
        // required recognizer is undecided, the held state is put back.
        const auto reached = *dependent->deferred_;
        dependent->deferred_.reset();
        if (recognized)
            dependent->setState(GestureRecognizerState::Failed);
        else if (!dependent->waitsForOthers())
            dependent->setState(reached);
        else
            dependent->deferred_ = reached;
    }
}

void GestureRecognizer::attachToView(const std::shared_ptr<View>& view)
{
    view_ = view;
}

gfx::Point GestureRecognizer::centroidInWindow() const
{
    // Touches at (10, 20) and (30, 40) give (20, 30). With none, the stored location stands in and
    // the division by zero is avoided.
    if (touches_.empty())
        return lastLocation_;
    gfx::Point sum;
    for (const auto& touch : touches_) {
        sum.x += touch->location_.x;
        sum.y += touch->location_.y;
    }
    const double count = static_cast<double>(touches_.size());
    return {sum.x / count, sum.y / count};
}

gfx::Point GestureRecognizer::locationInView(const View* view) const
{
    const gfx::Point point = centroidInWindow();
    if (!view)
        return point;
    // Once the touches have lifted, the recognizer's own view supplies the window to convert from.
    std::shared_ptr<Window> window;
    if (!touches_.empty())
        window = touches_.front()->window();
    else if (auto own = view_.lock())
        window = own->window();
    return view->convertPointFromView(point, window.get());
}

bool GestureRecognizer::acceptsTouch(const Touch& touch)
{
    if (!enabled_ || view_.expired())
        return false;
    // After a decision, a new finger is refused until the old touches are gone and the recognizer
    // has reset.
    if (isFinished(state_) && !touches_.empty())
        return false;
    if (auto delegate = delegate_.lock(); delegate && !delegate->gestureRecognizerShouldReceiveTouch(*this, touch))
        return false;
    return true;
}

void GestureRecognizer::receiveTouch(const std::shared_ptr<Touch>& touch, const Event& event)
{
    auto self = shared_from_this();
    // A finished recognizer still tracks its touches and their centre, but its hooks stay silent
    // until it resets. An ended touch remains in touches_ during touchesEnded; touchDidFinish
    // takes it out.
    const bool active = !isFinished(state_);
    switch (touch->phase()) {
    case TouchPhase::Began:
        engaged_ = true;
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
            touches_.push_back(touch);
        lastLocation_ = centroidInWindow();
        if (active)
            touchesBegan({touch}, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        lastLocation_ = centroidInWindow();
        if (active)
            touchesMoved({touch}, event);
        break;
    case TouchPhase::Ended:
        lastLocation_ = centroidInWindow();
        if (active)
            touchesEnded({touch}, event);
        break;
    case TouchPhase::Cancelled:
        lastLocation_ = centroidInWindow();
        if (active)
            touchesCancelled({touch}, event);
        break;
    }
}

void GestureRecognizer::touchDidFinish(const std::shared_ptr<Touch>& touch)
{
    auto self = shared_from_this();
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end())
        return;
    // Taken before the erase, so the lifted touch still counts in the location reported
    // afterwards.
    lastLocation_ = centroidInWindow();
    touches_.erase(it);
    resetIfIdle();
}

bool GestureRecognizer::isFinished(GestureRecognizerState state)
{
    return state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled
        || state == GestureRecognizerState::Failed;
}

// A yes from either delegate is enough; without one, the two exclude each other.
bool GestureRecognizer::recognizesWith(GestureRecognizer& other)
{
    if (auto delegate = delegate_.lock();
        delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other))
        return true;
    if (auto delegate = other.delegate_.lock();
        delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this))
        return true;
    return false;
}

bool GestureRecognizer::mayBegin()
{
    if (auto delegate = delegate_.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this))
        return false;
    auto own = view_.lock();
    if (own && !own->gestureRecognizerShouldBegin(*this))
        return false;
    // A hit subview can veto the gesture as well as the recognizer's own view.
    for (const auto& touch : touches_) {
        auto hit = touch->view();
        if (hit && hit != own && !hit->gestureRecognizerShouldBegin(*this))
            return false;
    }
    for (const auto& touch : touches_) {
        for (const auto& other : touch->recognizers_) {
            if (other.get() == this)
                continue;
            // An Ended recognizer keeps its claim on the touches for as long as it still holds
            // one.
            const bool recognized = other->state_ == GestureRecognizerState::Began
                || other->state_ == GestureRecognizerState::Changed
                || (other->state_ == GestureRecognizerState::Ended && !other->touches_.empty());
            if (recognized && !recognizesWith(*other))
                return false;
        }
    }
    return true;
}

void GestureRecognizer::failOthers()
{
    // Copied because settling dependents can run actions that alter these lists. Rivals already
    // past Possible are left alone, since mayBegin has agreed to recognize beside them.
    const auto touches = touches_;
    for (const auto& touch : touches) {
        const auto others = touch->recognizers_;
        for (const auto& other : others) {
            if (other.get() == this || other->state_ != GestureRecognizerState::Possible || recognizesWith(*other))
                continue;
            other->state_ = GestureRecognizerState::Failed;
            other->settleDependents(false);
            other->resetIfIdle();
        }
    }
}

void GestureRecognizer::cancelTouchesInViews()
{
    const auto touches = touches_;
    for (const auto& touch : touches) {
        if (!touch->deliversToView_)
            continue;
        // Cleared before the call, so a pass that leads back here skips this touch.
        touch->deliversToView_ = false;
        if (auto hit = touch->view())
            hit->touchesCancelled({touch}, Event({touch}, touch->timestamp()));
    }
}

void GestureRecognizer::setState(GestureRecognizerState next)
{
    auto self = shared_from_this();
    if (state_ == GestureRecognizerState::Possible
        && (next == GestureRecognizerState::Began || next == GestureRecognizerState::Ended)) {
        // The state stays Possible while waiting, so resetIfIdle leaves deferred_ alone even after
        // the touches lift.
        if (waitsForOthers()) {
            deferred_ = next;
            return;
        }
        if (!mayBegin()) {
            state_ = GestureRecognizerState::Failed;
            settleDependents(false);
            resetIfIdle();
            return;
        }
        // Set before the rivals fail, so a dependent of theirs that is released meanwhile finds
        // this gesture recognized in its own mayBegin. The actions run after rivals, views and
        // dependents are settled.
        state_ = next;
        failOthers();
        if (cancelsTouchesInView_)
            cancelTouchesInViews();
        settleDependents(true);
    } else {
        // Later steps skip the permission checks: going from Began through Changed to Ended runs
        // the actions at each step, and again for each repeated Changed.
        state_ = next;
        if (next == GestureRecognizerState::Failed)
            settleDependents(false);
    }
    if (next != GestureRecognizerState::Possible && next != GestureRecognizerState::Failed)
        actions_.send(*this, GestureActionEvents::All);
    resetIfIdle();
}

void GestureRecognizer::resetIfIdle()
{
    // A tap that is Ended with its finger still down stays Ended, so it gets no second chance on
    // the same touch.
    if (!touches_.empty() || !isFinished(state_))
        return;
    state_ = GestureRecognizerState::Possible;
    // Delayed work that noted generation 4 finds 5 after this and can drop itself. The subclass's
    // reset() comes last, when the base state is already clear.
    ++generation_;
    engaged_ = false;
    deferred_.reset();
    reset();
}

// The defaults do nothing, so a subclass overrides just the phases it needs.
void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) { }
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) { }
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) { }
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { }
void GestureRecognizer::reset() { }

} // namespace ui
