#pragma once

#include <functional>
#include <memory>

namespace ui {

class NavigationController;
class View;
class ViewController;

enum class NavigationOperation { None, Push, Pop };

// What an animator is handed for one screen change. The source screen's view is already in
// the container; the animator adds the destination's view and calls completeTransition once
// its motion is over. Main thread only.
class ViewControllerContextTransitioning {
public:
    virtual ~ViewControllerContextTransitioning() = default;

    virtual std::shared_ptr<View> containerView() const = 0;
    virtual std::shared_ptr<ViewController> fromViewController() const = 0;
    virtual std::shared_ptr<ViewController> toViewController() const = 0;
    // The controllers' views; null when there is no such controller.
    virtual std::shared_ptr<View> fromView() const = 0;
    virtual std::shared_ptr<View> toView() const = 0;
    virtual bool isAnimated() const = 0;
    virtual bool isInteractive() const { return false; }
    virtual bool transitionWasCancelled() const = 0;
    // Only the first call counts.
    virtual void completeTransition(bool didComplete) = 0;
};

// Moves the views of one screen change.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;

    // Seconds; `context` may be null.
    virtual double transitionDuration(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
    // REQUIRES: completeTransition is called on `context` once the motion ends, also when it
    // was cut short. The caller keeps `context` alive until then.
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
    // After the context has been completed.
    virtual void animationEnded(bool /*transitionCompleted*/) { }
};

// The platform's context. It keeps the views and calls `onComplete` once, with the animator's
// answer, then tells the animator animationEnded.
class TransitionContext final : public ViewControllerContextTransitioning,
                                public std::enable_shared_from_this<TransitionContext> {
public:
    struct Parts {
        std::shared_ptr<View> container;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        bool animated = true;
    };

    static std::shared_ptr<TransitionContext> create(Parts parts, std::function<void(bool didComplete)> onComplete);
    // REQUIRES: owned by a shared pointer (use create).
    TransitionContext(Parts parts, std::function<void(bool didComplete)> onComplete);

    // Starts the animator (held until the context completes). The caller keeps the context.
    void start(std::shared_ptr<ViewControllerAnimatedTransitioning> animator);
    // Cuts the motion short: the drawn animations of the container's views end unfinished,
    // which an animator answers by completing.
    void interrupt();
    bool isInterrupted() const { return interrupted_; }

    bool isComplete() const { return complete_; }
    // What the animator reported; meaningful once complete.
    bool didComplete() const { return didComplete_; }

    std::shared_ptr<View> containerView() const override { return parts_.container; }
    std::shared_ptr<ViewController> fromViewController() const override { return parts_.from; }
    std::shared_ptr<ViewController> toViewController() const override { return parts_.to; }
    std::shared_ptr<View> fromView() const override;
    std::shared_ptr<View> toView() const override;
    bool isAnimated() const override { return parts_.animated; }
    // The platform runs no interactive transitions, so none is ever cancelled.
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool didComplete) override;

private:
    Parts parts_;
    std::function<void(bool)> onComplete_;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator_;
    bool interrupted_ = false;
    bool complete_ = false;
    bool didComplete_ = false;
};

// A navigation controller asks its delegate for an animator when the delegate also derives
// from this class; with none, it uses its own slide.
class NavigationControllerAnimatorSource {
public:
    virtual ~NavigationControllerAnimatorSource() = default;

    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> navigationControllerAnimationControllerForOperation(
        NavigationController& navigationController, NavigationOperation operation,
        const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to) = 0;
};

} // namespace ui
