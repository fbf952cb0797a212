#pragma once

#include "platform/graphics/Rect.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class NavigationBar;
class NavigationControllerDelegate;
class ScreenEdgePanGestureRecognizer;
class TransitionContext;
class ViewControllerAnimatedTransitioning;

// A stack of screens under a navigation bar: the top screen's view fills the controller's
// view (reaching under a translucent or hidden bar), the bar shows the top screen's
// navigation item and a back button. Pushes and pops send the appearance calls in the
// platform's order; animated ones finish after transitionDuration (the animation timing of
// AnimationTiming). A pushed or popped screen keeps its parent until the transition ends,
// so it still finds its navigation controller in its disappearance calls. A delegate that is
// also a NavigationControllerAnimatorSource may supply an animator for an animated push or
// pop; its views then move on a stage below the bar, and the transition ends when the animator
// completes it (a new change of the stack cuts it short, and so does the controller leaving the
// screen, as a tab switch takes it away: its screens then hear that they went). Main thread only.
class NavigationController : public ViewController {
public:
    static constexpr double transitionDuration = 0.35;

    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> rootViewController = nullptr);
    NavigationController();
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Pushing a controller that is already on a stack (or has another parent) is ignored.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Nothing when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // The controllers popped, bottom first; none when `controller` is not on the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
        bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    // Exists from the start, so that it can be styled before the view loads.
    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // A pan from the left edge pops the top screen; it begins only while there is a screen
    // to go back to (and its delegate, if any, allows it).
    const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer() const { return popGesture_; }

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // True while a screen above the root asks for the bottom bar to be hidden.
    bool hidesBottomBar() const;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void loadView() override;
    void containerViewDidLoad() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    struct Transition {
        std::uint64_t serial = 0;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        std::vector<std::shared_ptr<ViewController>> leaving;
        bool animated = false;
        bool onScreen = false;
        // Set while an animator of the delegate's runs the transition.
        std::shared_ptr<TransitionContext> context;
        std::shared_ptr<View> stage;
        double fromAlpha = 1;
    };

    void startTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool push,
        bool animated, std::vector<std::shared_ptr<ViewController>> leaving);
    void finishTransition();
    void startCustomTransition(std::shared_ptr<ViewControllerAnimatedTransitioning> animator,
        const std::shared_ptr<View>& fromView);
    void endCustomTransition(Transition& transition);
    void layoutContent();
    gfx::Rect contentFrame(ViewController& controller) const;
    double barTop() const;
    void updateBarItems();
    void updateBottomBar();
    void handlePopGesture();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    std::optional<Transition> transition_;
    std::uint64_t serial_ = 0;
    bool shownOnce_ = false;
};

} // namespace ui
