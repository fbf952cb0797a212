#pragma once

#include "platform/ui/Flags.h"
#include "platform/ui/Responder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;
class Window;

enum class InterfaceOrientationMask : unsigned {
    Portrait = 1u << 1,
    LandscapeLeft = 1u << 4,
    LandscapeRight = 1u << 3,
    PortraitUpsideDown = 1u << 2,
    Landscape = LandscapeLeft | LandscapeRight,
    All = Portrait | LandscapeLeft | LandscapeRight | PortraitUpsideDown,
    AllButUpsideDown = Portrait | LandscapeLeft | LandscapeRight,
};
template <>
struct IsFlagSet<InterfaceOrientationMask> : std::true_type { };

// Which edges of the screen a controller's view reaches under translucent bars.
enum class RectEdge : unsigned { None = 0, Top = 1u << 0, Left = 1u << 1, Bottom = 1u << 2, Right = 1u << 3, All = 15 };
template <>
struct IsFlagSet<RectEdge> : std::true_type { };

// A screen: it owns a view, made on first use, and is told as the view comes onto and
// leaves the screen. Containers (navigation and tab controllers) and modal presentation send
// the appearance calls in the platform's order: the leaving screen's will-disappear, the
// coming screen's will-appear, then (after the animation when animated) the leaving
// screen's did-disappear and the coming screen's did-appear. Controllers are shared objects;
// parents and presenters are known weakly. Main thread only.
class ViewController : public Responder {
public:
    static std::shared_ptr<ViewController> create();
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Controllers alive in the process now, of every class. Any thread.
    static std::size_t liveCount();

    std::shared_ptr<ViewController> sharedController()
    {
        return std::static_pointer_cast<ViewController>(shared_from_this());
    }

    // The view, loaded on first access: loadView, then viewDidLoad, once.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replacing the view does not call viewDidLoad again.
    void setView(std::shared_ptr<View> view);
    // Makes the view: a plain view of the screen's size that follows its super view's size.
    virtual void loadView();
    virtual void viewDidLoad();

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Around the layout of the view's subviews by its container.
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();
    // True from will-appear until will-disappear.
    bool isAppearing() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }
    bool hasAppeared() const { return appearance_ == Appearance::Appeared; }
    // True inside the appearance calls of a push onto, or pop from, a navigation stack.
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // The platform tells every controller of the application when memory runs short; the
    // default keeps everything.
    virtual void didReceiveMemoryWarning();
    // Sends didReceiveMemoryWarning to every controller reachable from the application's
    // windows: roots, children and presented controllers.
    static void sendMemoryWarning();

    // The title also titles the navigation item and the tab bar item.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    // Made on first use.
    NavigationItem& navigationItem();
    std::shared_ptr<NavigationItem> sharedNavigationItem();
    // Made on first use, titled with the controller's title.
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    // While a controller with this set is on a navigation stack above its root, the tab bar
    // of the tab controller around it is hidden.
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // With this set, a container gives a scroll view at the front of the view (the view itself
    // or its first subview) content insets for the bars that cover it.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }
    RectEdge edgesForExtendedLayout() const { return extendedEdges_; }
    void setEdgesForExtendedLayout(RectEdge edges) { extendedEdges_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { includesOpaqueBars_ = includes; }

    // Containment. Parents hold their children; children know their parent weakly.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);
    // The nearest navigation or tab controller among the parents; nothing when there is none.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation over the whole window of the presenting context (the outermost
    // parent of this controller). Refused (nothing happens, no completion) while that context
    // already presents a controller or its view is in no window. `completion` runs after the
    // presented controller's did-appear.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
        std::function<void()> completion = {});
    // Dismisses the controller this one presents; when it presents none, asks its presenter
    // to dismiss it. `completion` runs after the presenter's did-appear.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const;

    virtual bool shouldAutorotate() const { return true; }
    // Asked of the front-most screen (a window's root, or the screen presented last over it; a
    // tab or navigation frame answers for the screens inside it) when the phone turns and when
    // a screen is presented or dismissed: the screens turn only to an orientation it supports.
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }
    virtual InterfaceOrientationMask preferredInterfaceOrientationForPresentation() const { return InterfaceOrientationMask::Portrait; }

    // The view's super view, else the presenter, else the parent.
    std::shared_ptr<Responder> nextResponder() const override;

    // Makes the controller the window's root view controller and puts its view into the
    // window, filling it, with the appearance calls (the previous root's view leaves). Calling
    // it again for the same root changes nothing.
    static void setRootViewController(Window& window, std::shared_ptr<ViewController> controller);
    // For ui::Window, once its root view controller slot has changed from `previous`: installs
    // the new root as above. Safe to call more than once for one change.
    static void rootViewControllerDidChange(Window& window, const std::shared_ptr<ViewController>& previous);

    // Appearance transitions, for containers: begin sends will-appear or will-disappear,
    // end the matching did-. Nested calls for the state the controller is already in are
    // ignored, so a container may forward them freely.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // The children that appear and disappear with this controller: by default every child
    // whose view is inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Called once the view has been loaded, before viewDidLoad, for containers to build
    // their own subviews.
    virtual void containerViewDidLoad();
    // The bar insets a container applies to an adjusted scroll view.
    void adjustScrollViewInsets(double top, double bottom);

private:
    friend class NavigationController;
    friend class TabBarController;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void setMovingToParent(bool moving) { movingToParent_ = moving; }
    void setMovingFromParent(bool moving) { movingFromParent_ = moving; }
    std::shared_ptr<ViewController> presentationContext();
    void collectForMemoryWarning(std::vector<std::shared_ptr<ViewController>>& into);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::optional<std::string> title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsScrollViewInsets_ = true;
    RectEdge extendedEdges_ = RectEdge::All;
    bool includesOpaqueBars_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearingAnimated_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool transitionInFlight_ = false;
};

} // namespace ui
