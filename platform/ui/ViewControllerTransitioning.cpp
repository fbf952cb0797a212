/*
 * Carries one animated screen change from start to a single completion. start hands the context to
 * an animator, which reports back through completeTransition; interrupt only ends the views'
 * animations and leaves the completing to the animator.
 */
#include "platform/ui/ViewControllerTransitioning.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

std::shared_ptr<TransitionContext> TransitionContext::create(Parts parts, std::function<void(bool)> onComplete)
{
    return std::make_shared<TransitionContext>(std::move(parts), std::move(onComplete));
}

TransitionContext::TransitionContext(Parts parts, std::function<void(bool)> onComplete)
    : parts_(std::move(parts)), onComplete_(std::move(onComplete))
{
}

std::shared_ptr<View> TransitionContext::fromView() const
{
    return parts_.from ? parts_.from->view() : nullptr;
}

std::shared_ptr<View> TransitionContext::toView() const
{
    return parts_.to ? parts_.to->view() : nullptr;
}

void TransitionContext::start(std::shared_ptr<ViewControllerAnimatedTransitioning> animator)
{
    auto self = weak_from_this().lock();
    if (!animator || complete_ || !self)
        return;
    // Stored before the call because an animator may complete inside animateTransition, and
    // completeTransition must find it to send animationEnded.
    animator_ = animator;
    animator->animateTransition(self);
}

void TransitionContext::interrupt()
{
    if (complete_)
        return;
    interrupted_ = true;
    auto self = weak_from_this().lock();
    // A copy of the list, since ending an animation can run code that changes the container's
    // subviews.
    std::vector<std::shared_ptr<View>> views;
    if (parts_.container)
        views = parts_.container->subviews();
    for (const auto& view : {fromView(), toView()}) {
        if (view)
            views.push_back(view);
    }
    for (const auto& view : views)
        view->removeAllAnimations();
}

void TransitionContext::completeTransition(bool didComplete)
{
    if (complete_)
        return;
    auto self = weak_from_this().lock();
    // Set before the callbacks, so a nested call returns at once. Moving both members out also
    // breaks reference cycles with a callback or animator that holds this context.
    complete_ = true;
    didComplete_ = didComplete;
    auto onComplete = std::move(onComplete_);
    onComplete_ = nullptr;
    auto animator = std::move(animator_);
    animator_ = nullptr;
    if (onComplete)
        onComplete(didComplete);
    if (animator)
        animator->animationEnded(didComplete);
}

} // namespace ui
