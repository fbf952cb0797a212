/*
 * Keeps a stack of screens and turns each change of it into a move from one screen to the next.
 * The public push, pop and set calls first end a transition still running, then edit stack_, then
 * refresh the bar, and hand the old and new top to startTransition, or only the bottom bar is
 * refreshed when the top stays the same. Animated or not, a transition ends in finishTransition,
 * which takes away the old view, closes the appearance calls and releases the screens that left.
 * transition_ holds the one running transition, and its serial lets late completions tell whether
 * it is still theirs. Layout and appearance forwarding leave the screens alone while it is set.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewControllerTransitioning.h"
#include "platform/ui/internal/ContainerView.h"

#include <algorithm>

namespace ui {

namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> rootViewController)
{
    // The push waits until make_shared has returned, because startTransition asks for a shared
    // pointer to the controller, which a constructor could not yet supply.
    auto controller = std::make_shared<NavigationController>();
    if (rootViewController)
        controller->pushViewController(std::move(rootViewController), false);
    return controller;
}

NavigationController::NavigationController()
{
    // This frame is provisional: layoutContent sets position and width again from the loaded view.
    bar_ = NavigationBar::create({0, Screen::statusBarHeight, Screen::main().bounds().width(), NavigationBar::barHeight});
    bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
    popGesture_ = ScreenEdgePanGestureRecognizer::create();
}

NavigationController::~NavigationController() = default;

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

// Something the controller itself presents wins over something its top screen presents. Null when
// the stack is empty and nothing is presented.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar()
{
    return bar_;
}

bool NavigationController::hidesBottomBar() const
{
    // The search starts at the second entry so that the root's own wish is ignored. An empty stack
    // gets offset 0, since begin() + 1 would step past its end.
    return std::any_of(stack_.begin() + (stack_.empty() ? 0 : 1), stack_.end(),
        [](const std::shared_ptr<ViewController>& controller) { return controller->hidesBottomBarWhenPushed(); });
}

// MARK: the stack

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || controller.get() == this || contains(stack_, controller) || controller->parentViewController())
        return;
    // Ending the old transition first leaves its views, flags and children settled before this one
    // sets its own; transition_ has room for only one.
    finishTransition();
    auto from = topViewController();
    controller->setMovingToParent(true);
    addChildViewController(controller);
    stack_.push_back(controller);
    updateBarItems();
    startTransition(from, controller, true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    // Runs before the size is read, because the delegate call it can make may itself change the
    // stack.
    finishTransition();
    if (stack_.size() < 2)
        return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    from->setMovingFromParent(true);
    updateBarItems();
    // The popped screen is passed as leaving too, so finishTransition detaches it from its parent
    // only once it is off the screen.
    startTransition(from, stack_.back(), false, animated, {from});
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated)
{
    finishTransition();
    auto found = std::find(stack_.begin(), stack_.end(), controller);
    // Both an unknown controller and one already on top give an empty result and leave the stack
    // alone.
    if (found == stack_.end() || found + 1 == stack_.end())
        return {};
    // With A, B, C, D on the stack and B as target, popped becomes C, D. C loses its parent at
    // once, while D is the screen seen leaving and keeps its parent until the transition ends.
    std::vector<std::shared_ptr<ViewController>> popped(found + 1, stack_.end());
    // `controller` may be a reference into stack_ itself, as when popToRootViewController passes
    // front(). Erasing only what follows it keeps that reference valid.
    stack_.erase(found + 1, stack_.end());
    auto from = popped.back();
    // Screens between leave without appearance calls: they were not shown.
    for (std::size_t i = 0; i + 1 < popped.size(); ++i)
        popped[i]->removeFromParentViewController();
    from->setMovingFromParent(true);
    updateBarItems();
    startTransition(from, controller, false, animated, {from});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    // front() needs at least one element. With only the root left, popToViewController finds it on
    // top and returns nothing.
    if (stack_.empty())
        return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    finishTransition();
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& controller : controllers) {
        // Drops nulls, this controller, repeats and screens owned by another parent; screens
        // already on this stack pass. A, null, A, B becomes A, B: the first of two equal entries
        // stays.
        if (controller && controller.get() != this && !contains(unique, controller)
            && (!controller->parentViewController() || controller->parentViewController().get() == this))
            unique.push_back(std::move(controller));
    }
    auto oldTop = topViewController();
    auto newTop = unique.empty() ? nullptr : unique.back();
    // Decided while stack_ still holds the old screens. From A, B, C to A, B the new top was
    // already there, so it moves as a pop; from A, B, C to A, D it moves as a push.
    const bool push = newTop && !contains(stack_, newTop);
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (const auto& old : stack_) {
        if (contains(unique, old))
            continue;
        // Of the screens dropped, only the old top was on view, so it alone waits for the
        // transition to end; the others are detached right here.
        if (old == oldTop && oldTop != newTop) {
            old->setMovingFromParent(true);
            leaving.push_back(old);
        } else {
            old->removeFromParentViewController();
        }
    }
    for (const auto& controller : unique) {
        // Screens kept from the old stack still have this parent and are not added again. Of the
        // new ones, only the coming top is marked as moving in.
        if (!controller->parentViewController()) {
            if (controller == newTop)
                controller->setMovingToParent(true);
            addChildViewController(controller);
        }
    }
    stack_ = std::move(unique);
    updateBarItems();
    // With the same top there is nothing to move, but screens beneath it may have changed, and
    // hidesBottomBar looks at all of those above the root.
    if (oldTop != newTop)
        startTransition(oldTop, newTop, push, animated, std::move(leaving));
    else
        updateBottomBar();
}

// MARK: transitions

void NavigationController::startTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
    bool push, bool animated, std::vector<std::shared_ptr<ViewController>> leaving)
{
    // Holds the controller alive through the delegate and appearance calls below, even if one of
    // them drops the last other reference.
    auto self = std::static_pointer_cast<NavigationController>(sharedController());
    Transition transition;
    transition.serial = ++serial_;
    transition.from = from;
    transition.to = to;
    transition.leaving = std::move(leaving);
    // Fixed at the start, so that the end calls in finishTransition follow the same decision as
    // the begin calls here. A change off the screen, or one lacking an old or new screen, is never
    // animated.
    transition.onScreen = isViewLoaded() && isAppearing();
    transition.animated = animated && transition.onScreen && from && to;
    transition_ = transition;
    // Without a loaded view or a coming screen there is nothing to place, and only the bookkeeping
    // remains. finishTransition works from transition_, which is why it is stored just before.
    // containerViewDidLoad inserts the top view later.
    if (!isViewLoaded() || !to) {
        finishTransition();
        return;
    }

    if (transition.onScreen) {
        if (auto delegate = delegate_.lock())
            delegate->navigationControllerWillShowViewControllerAnimated(*this, to, transition.animated);
    }
    const auto& container = view();
    const auto& toView = to->view();
    const gfx::Rect frame = contentFrame(*to);
    toView->setFrame(frame);
    std::shared_ptr<View> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // In a pop the coming view goes beneath the leaving one, which slides off and uncovers it. In
    // a push it goes above the old view. Both stay under the bar.
    if (fromView && fromView->superview() == container && !push)
        container->insertSubviewBelow(toView, fromView.get());
    else
        container->insertSubviewBelow(toView, bar_.get());
    // The inset reaches to the bar's lower edge, barTop() + 44, or just to barTop() when the bar
    // is hidden.
    to->adjustScrollViewInsets(barHidden_ ? barTop() : barTop() + NavigationBar::barHeight, 0);

    // The leaving screen is told before the coming one; finishTransition sends the end calls in
    // the same order.
    if (transition.onScreen) {
        if (from)
            from->beginAppearanceTransition(false, transition.animated);
        to->beginAppearanceTransition(true, transition.animated);
    }
    updateBottomBar();
    // Subviews are laid out here so that this first layout takes place outside the animation
    // block.
    toView->layoutIfNeeded();

    // Without animation everything, including the delegate's final call, is done before the push
    // or pop returns.
    if (!transition.animated) {
        finishTransition();
        return;
    }
    // A delegate that is no animator source, or that returns no animator, falls through to the
    // standard slide.
    if (auto source = std::dynamic_pointer_cast<NavigationControllerAnimatorSource>(delegate_.lock())) {
        auto operation = push ? NavigationOperation::Push : NavigationOperation::Pop;
        if (auto animator = source->navigationControllerAnimationControllerForOperation(*this, operation, from, to)) {
            startCustomTransition(std::move(animator), fromView);
            return;
        }
    }
    const double width = container->bounds().width();
    // At a width of 320, a push brings the new view from x = 320 to 0 while the old one drifts to
    // -96. A pop mirrors this: the coming view starts at -96 and the leaving one ends at 320.
    toView->setFrame(frame.offsetBy(push ? width : -width * 0.3, 0));
    std::weak_ptr<ViewController> weak = self;
    const std::uint64_t serial = transition.serial;
    View::animate(transitionDuration, [&] {
        toView->setFrame(frame);
        if (fromView)
            fromView->setFrame(frame.offsetBy(push ? -width * 0.3 : width, 0));
    }, [weak, serial](bool) {
        // The weak pointer keeps a pending animation from prolonging the controller's life. The
        // serial guards newer work: if transition 4 is cut short by 5, the completion of 4 finds
        // serial 5 and does nothing.
        auto controller = std::static_pointer_cast<NavigationController>(weak.lock());
        if (controller && controller->transition_ && controller->transition_->serial == serial)
            controller->finishTransition();
    });
}

void NavigationController::finishTransition()
{
    if (!transition_)
        return;
    auto self = sharedController();
    // Taken out and cleared before any outside call, so that a nested finishTransition returns at
    // once and a callback may start a new transition. Moving from the optional does not empty it,
    // hence the reset.
    Transition transition = std::move(*transition_);
    transition_.reset();
    if (transition.context)
        endCustomTransition(transition);
    const auto& from = transition.from;
    const auto& to = transition.to;
    // Applies after a push as well as a pop, since the old screen is no longer on top in either.
    // The slide left its view shifted sideways, so the frame is put back for its next showing.
    if (from && from != topViewController() && from->isViewLoaded()) {
        const auto& fromView = from->view();
        if (isViewLoaded() && fromView->superview() == view())
            fromView->removeFromSuperview();
        fromView->setFrame(contentFrame(*from));
    }
    if (transition.onScreen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    // A screen that is back on the stack by now keeps its parent.
    for (const auto& leaving : transition.leaving) {
        if (!contains(stack_, leaving))
            leaving->removeFromParentViewController();
    }
    // The flags are cleared only after the end calls and the removals, so they still hold while
    // those run.
    if (from) {
        from->setMovingFromParent(false);
        from->setMovingToParent(false);
    }
    if (to) {
        to->setMovingFromParent(false);
        to->setMovingToParent(false);
    }
    // Comes last, when transition_ is empty and views and parents are settled, so the delegate may
    // change the stack from here.
    if (transition.onScreen && to) {
        if (auto delegate = delegate_.lock())
            delegate->navigationControllerDidShowViewControllerAnimated(*this, to, transition.animated);
    }
}

void NavigationController::startCustomTransition(std::shared_ptr<ViewControllerAnimatedTransitioning> animator,
    const std::shared_ptr<View>& fromView)
{
    const auto& container = view();
    auto stage = View::create(container->bounds());
    stage->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    container->insertSubviewBelow(stage, bar_.get());
    // The animator places the coming view itself.
    transition_->to->view()->removeFromSuperview();
    // The alpha is saved because an animator may fade the view; endCustomTransition restores it.
    if (fromView) {
        transition_->fromAlpha = fromView->alpha();
        stage->addSubview(fromView);
    }
    std::weak_ptr<ViewController> weak = sharedController();
    const std::uint64_t serial = transition_->serial;
    auto context = TransitionContext::create({stage, transition_->from, transition_->to, true}, [weak, serial](bool) {
        auto controller = std::static_pointer_cast<NavigationController>(weak.lock());
        if (controller && controller->transition_ && controller->transition_->serial == serial)
            controller->finishTransition();
    });
    // Stage and context must be stored before start, because a completion during that call runs
    // finishTransition, which needs both. The local context keeps the object alive if that
    // happens.
    transition_->stage = std::move(stage);
    transition_->context = context;
    // May complete at once, ending the transition before it returns.
    context->start(std::move(animator));
}

void NavigationController::endCustomTransition(Transition& transition)
{
    // The stack has moved on: the animator must finish now; its late completion finds no
    // transition of its serial and does nothing.
    transition.context->interrupt();
    const auto& stage = transition.stage;
    if (transition.to && transition.to->isViewLoaded()) {
        const auto& toView = transition.to->view();
        // The new top moves from the stage to its regular place under the bar and gets its final
        // frame, wherever the animator left it.
        if (transition.to == topViewController()) {
            view()->insertSubviewBelow(toView, bar_.get());
            toView->setFrame(contentFrame(*transition.to));
        } else if (toView->superview() == stage) {
            toView->removeFromSuperview();
        }
    }
    if (transition.from && transition.from->isViewLoaded()) {
        const auto& fromView = transition.from->view();
        if (fromView->superview() == stage)
            fromView->removeFromSuperview();
        // Without this, a screen faded out by the animator would still be transparent when shown
        // again.
        fromView->setAlpha(transition.fromAlpha);
    }
    stage->removeFromSuperview();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const
{
    auto top = topViewController();
    // During a transition startTransition and finishTransition send the appearance calls
    // themselves; naming the top screen here as well would tell it twice.
    if (!top || transition_ || !top->isViewLoaded() || !isViewLoaded())
        return {};
    auto& self = const_cast<NavigationController&>(*this);
    if (!top->view()->isDescendantOfView(self.view().get()))
        return {};
    return {top};
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Covers just the first appearance, whose screen may have come without an on-screen
    // transition. The flag is set in viewDidAppear, so both delegate calls of that first time get
    // through.
    if (auto top = topViewController(); top && !shownOnce_) {
        if (auto delegate = delegate_.lock())
            delegate->navigationControllerWillShowViewControllerAnimated(*this, top, animated);
    }
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (auto top = topViewController(); top && !shownOnce_) {
        shownOnce_ = true;
        if (auto delegate = delegate_.lock())
            delegate->navigationControllerDidShowViewControllerAnimated(*this, top, animated);
    }
}

void NavigationController::viewWillDisappear(bool animated)
{
    // A transition still moving would end off the screen and tell its coming screen that it
    // appeared there; its screens would then miss the calls of this disappearance and of the
    // next appearance. It ends now, while it is still on the screen.
    finishTransition();
    ViewController::viewWillDisappear(animated);
}

// MARK: views

void NavigationController::loadView()
{
    auto container = std::make_shared<internal::ContainerView>(Screen::main().bounds(), "NavigationControllerView");
    container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Views sliding in or out lie partly beyond the container's bounds and must not show there.
    container->setClipsToBounds(true);
    // The controller owns this view, so a strong pointer in its callbacks would form a cycle and
    // neither would be freed.
    std::weak_ptr<ViewController> weak = sharedController();
    container->onLayout = [weak] {
        if (auto controller = std::static_pointer_cast<NavigationController>(weak.lock()))
            controller->layoutContent();
    };
    container->shouldBegin = [weak](GestureRecognizer& recognizer) {
        auto controller = std::static_pointer_cast<NavigationController>(weak.lock());
        // Refusing the pan during a transition keeps it from cutting a running push or pop short.
        // Other recognizers are not restricted.
        if (controller && &recognizer == controller->popGesture_.get())
            return controller->stack_.size() > 1 && !controller->transition_;
        return true;
    };
    setView(std::move(container));
}

void NavigationController::containerViewDidLoad()
{
    const auto& container = view();
    // The bar goes in first, as screen views are inserted relative to it.
    container->addSubview(bar_);
    std::weak_ptr<ViewController> weak = sharedController();
    bar_->onBack = [weak] {
        if (auto controller = std::static_pointer_cast<NavigationController>(weak.lock()))
            controller->popViewController(true);
    };
    container->addGestureRecognizer(popGesture_);
    popGesture_->addTarget(weak, [weak](GestureRecognizer&) {
        if (auto controller = std::static_pointer_cast<NavigationController>(weak.lock()))
            controller->handlePopGesture();
    });
    // Screens pushed before the view loaded were only recorded on the stack; the top one gets its
    // place here.
    if (auto top = topViewController()) {
        const auto& topView = top->view();
        topView->setFrame(contentFrame(*top));
        container->insertSubviewBelow(topView, bar_.get());
    }
    layoutContent();
}

double NavigationController::barTop() const
{
    if (Application::shared().isStatusBarHidden())
        return 0;
    // Only a controller whose view reaches the top of the screen leaves room for the status bar.
    if (isViewLoaded()) {
        auto& self = const_cast<NavigationController&>(*this);
        const auto& container = self.view();
        // A container outside a window has no position to test and is taken to reach the top.
        if (container->window() && container->convertPointToView({0, 0}, nullptr).y >= Screen::statusBarHeight)
            return 0;
    }
    return Screen::statusBarHeight;
}

gfx::Rect NavigationController::contentFrame(ViewController& controller) const
{
    auto& self = const_cast<NavigationController&>(*this);
    const gfx::Rect bounds = isViewLoaded() ? self.view()->bounds() : Screen::main().bounds();
    // Content runs under the bar only if the screen asks for the top edge and the bar is
    // translucent, or the screen accepts opaque bars too. If barTop() is 20 and the view 568 high,
    // the frame starts at 0 with height 568, otherwise at 64 with height 504.
    const bool extendsTop = hasAny(controller.edgesForExtendedLayout(), RectEdge::Top)
        && (bar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    const double top = barHidden_ || extendsTop ? 0 : barTop() + NavigationBar::barHeight;
    return {0, top, bounds.width(), bounds.height() - top};
}

void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    const auto& container = view();
    bar_->setHidden(barHidden_);
    bar_->setFrame({0, barTop(), container->bounds().width(), NavigationBar::barHeight});
    // The bar may be placed at any time, but setting the screen's frame now would disturb the one
    // being animated.
    if (transition_)
        return;
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == container) {
        top->viewWillLayoutSubviews();
        top->view()->setFrame(contentFrame(*top));
        top->adjustScrollViewInsets(barHidden_ ? barTop() : barTop() + NavigationBar::barHeight, 0);
        top->viewDidLayoutSubviews();
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // Stored before layoutContent, which reads it for the bar, the content frame and the insets.
    barHidden_ = hidden;
    bar_->setHidden(hidden);
    layoutContent();
}

void NavigationController::updateBarItems()
{
    // One item per screen, root first. Callers run this after editing stack_ and before
    // startTransition, so the bar has the new items before the views move.
    std::vector<std::shared_ptr<NavigationItem>> items;
    items.reserve(stack_.size());
    for (const auto& controller : stack_)
        items.push_back(controller->sharedNavigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::updateBottomBar()
{
    if (auto tabs = tabBarController())
        tabs->updateTabBarVisibility();
}

void NavigationController::handlePopGesture()
{
    // The view does not follow the finger: only the end of the pan counts, and the pop then runs
    // as a normal animated one.
    if (popGesture_->state() != GestureRecognizerState::Ended || !isViewLoaded())
        return;
    const double width = view()->bounds().width();
    const gfx::Point translation = popGesture_->translationInView(view().get());
    const gfx::Point velocity = popGesture_->velocityInView(view().get());
    // Either distance or speed is enough. At a width of 320, a drag of 107 pops, and so does a
    // short flick to the right faster than 500.
    if (translation.x > width / 3 || velocity.x > 500)
        popViewController(true);
}

} // namespace ui
