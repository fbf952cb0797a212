/*
 * Runs a screen controller's life: it loads the view on first use, tracks whether the screen is
 * coming or going, and links controllers as parents, children and presenters. Ownership runs
 * downwards through children_ and presented_, while the upward links are weak and are locked at
 * each step of a walk. Presentation and root changes drive the appearance state through a begin
 * call and a later end call, which pass on to children whose views sit inside this one's.
 * Presentation state is kept on the outermost parent, and its transitionInFlight_ flag refuses a
 * second present or dismiss until the first has finished.
 */
#include "platform/ui/ViewController.h"

#include "platform/graphics/ImageCache.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/RemotePage.h"

#include <algorithm>
#include <atomic>

namespace ui {

namespace {

constexpr double presentationDuration = 0.4;

// Atomic because controllers may be counted from any thread. Relaxed order is enough, since no
// other data is published through the number.
std::atomic<std::size_t> liveControllers{0};

} // namespace

std::shared_ptr<ViewController> ViewController::create()
{
    return std::make_shared<ViewController>();
}

std::size_t ViewController::liveCount()
{
    return liveControllers.load(std::memory_order_relaxed);
}

ViewController::ViewController()
{
    liveControllers.fetch_add(1, std::memory_order_relaxed);
}

ViewController::~ViewController()
{
    liveControllers.fetch_sub(1, std::memory_order_relaxed);
}

const std::shared_ptr<View>& ViewController::view()
{
    // loadingView_ stops recursion: an override of loadView or viewDidLoad that calls view() gets
    // whatever view_ holds at that moment, which may still be null inside loadView. The controller
    // must already be owned by a shared pointer, because sharedController() is called here.
    if (!view_ && !loadingView_) {
        auto self = sharedController();
        loadingView_ = true;
        loadView();
        // An override of loadView that sets no view falls back to the plain one, so viewDidLoad
        // can count on a view.
        if (!view_)
            ViewController::loadView();
        containerViewDidLoad();
        viewDidLoad();
        loadingView_ = false;
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The replaced view must stop naming this controller as its responder. Setting null leaves the
    // controller unloaded, so the next view() call loads again, viewDidLoad included.
    if (view_ && view_ != view)
        view_->setOwningResponder({});
    view_ = std::move(view);
    if (view_)
        view_->setOwningResponder(std::static_pointer_cast<Responder>(sharedController()));
}

void ViewController::loadView()
{
    auto view = View::create(Screen::main().bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(std::move(view));
}

void ViewController::viewDidLoad() { }
void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }
void ViewController::viewWillLayoutSubviews() { }
void ViewController::viewDidLayoutSubviews() { }
void ViewController::didReceiveMemoryWarning() { }
void ViewController::containerViewDidLoad() { }
void ViewController::willMoveToParentViewController(ViewController*) { }
void ViewController::didMoveToParentViewController(ViewController*) { }

void ViewController::collectForMemoryWarning(std::vector<std::shared_ptr<ViewController>>& into)
{
    // Parents come before their children, and a presented controller comes after the whole tree
    // that presents it.
    into.push_back(sharedController());
    for (const auto& child : children_)
        child->collectForMemoryWarning(into);
    if (presented_)
        presented_->collectForMemoryWarning(into);
}

void ViewController::sendMemoryWarning()
{
    gfx::ImageCache::shared().clear();
    gfx::PangoTextMeasurer::forgetMeasurements();
    web::RemotePage::letKeptGo();
    // The controllers are gathered first and told afterwards, so a handler may drop children or
    // dismiss screens without disturbing the walk. The strong pointers keep each one alive until
    // its turn.
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const auto& window : Application::shared().windows()) {
        if (const auto& root = window->rootViewController())
            root->collectForMemoryWarning(controllers);
    }
    for (const auto& controller : controllers)
        controller->didReceiveMemoryWarning();
}

void ViewController::setTitle(std::optional<std::string> title)
{
    // title_ is stored first because navigationItem() may create the item from it. A tab bar item
    // that does not exist yet is left alone: tabBarItem() will take title_ when it makes one.
    title_ = title;
    navigationItem().setTitle(title);
    if (tabBarItem_)
        tabBarItem_->setTitle(std::move(title));
}

NavigationItem& ViewController::navigationItem()
{
    return *sharedNavigationItem();
}

std::shared_ptr<NavigationItem> ViewController::sharedNavigationItem()
{
    if (!navigationItem_)
        navigationItem_ = NavigationItem::create(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem()
{
    if (!tabBarItem_)
        tabBarItem_ = TabBarItem::create(title_);
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item)
{
    // The item keeps the title it came with; title_ is not copied onto it. The tab controller is
    // looked up through all parents, so this also works for a screen inside a navigation
    // controller.
    tabBarItem_ = std::move(item);
    if (auto tabs = tabBarController())
        tabs->updateTabBarItems();
}

// MARK: appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Holds the controller through the callbacks, which may release its last other owner.
    auto self = sharedController();
    if (appearing) {
        // A repeat for the current direction is dropped, but a reversal is accepted midway:
        // Appearing can go straight to Disappearing, and then viewDidAppear is not sent for the
        // abandoned appearance.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)
            return;
        appearance_ = Appearance::Appearing;
        appearingAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)
            return;
        appearance_ = Appearance::Disappearing;
        appearingAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children are picked after this controller's own callback, so a child view added in
    // viewWillAppear is included. The list is a copy, so callbacks may change children_ during the
    // loop.
    for (const auto& child : childrenForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    auto self = sharedController();
    // The state left by the last begin call selects the did- call, and the animated flag stored
    // there is reused. With no transition open, nothing is sent and nothing is forwarded.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearingAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearingAnimated_);
    } else {
        return;
    }
    for (const auto& child : childrenForAppearance())
        child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const
{
    std::vector<std::shared_ptr<ViewController>> result;
    if (!view_)
        return result;
    for (const auto& child : children_) {
        // Reads view_ directly, since view() would load the views of children that have not been
        // shown.
        if (child->view_ && child->view_->isDescendantOfView(view_.get()))
            result.push_back(child);
    }
    return result;
}

void ViewController::adjustScrollViewInsets(double top, double bottom)
{
    if (!adjustsScrollViewInsets_ || !view_)
        return;
    auto scroll = std::dynamic_pointer_cast<ScrollView>(view_);
    if (!scroll && !view_->subviews().empty())
        scroll = std::dynamic_pointer_cast<ScrollView>(view_->subviews().front());
    if (!scroll)
        return;
    gfx::EdgeInsets insets = scroll->contentInset();
    if (insets.top == top && insets.bottom == bottom)
        return;
    // Must be read before the inset changes. With an old top of 0 and an offset of 0 the content
    // is at its top, so a new top of 64 moves the offset to -64 and the content starts below the
    // bar. Content scrolled to 100 stays at 100.
    const bool atTop = scroll->contentOffset().y == -insets.top;
    insets.top = top;
    insets.bottom = bottom;
    scroll->setContentInset(insets);
    if (atTop)
        scroll->setContentOffset({scroll->contentOffset().x, -top});
}

// MARK: containment

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this)
        return;
    // Adding a present child again changes nothing, so children_ holds no duplicates.
    if (auto old = child->parentViewController(); old.get() == this)
        return;
    if (child->parentViewController())
        child->removeFromParentViewController();
    // Sent while parent_ is still empty. The matching didMoveToParentViewController call for the
    // new parent is not made here.
    child->willMoveToParentViewController(this);
    child->parent_ = sharedController();
    children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController()
{
    auto parent = parent_.lock();
    if (!parent)
        return;
    // The parent's list may hold the last reference, so this one keeps the controller alive past
    // the erase. parent_ is cleared first, so the callback already sees no parent.
    auto self = sharedController();
    parent_.reset();
    std::erase(parent->children_, self);
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // The search begins at the parent, so a navigation controller does not find itself.
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent))
            return tabs;
    }
    return nullptr;
}

// MARK: presentation

std::shared_ptr<ViewController> ViewController::presentationContext()
{
    // For a screen in a navigation controller inside a tab controller this gives the tab
    // controller. The walk does not follow presenting_, so a presented controller is a context of
    // its own and can present another on top.
    auto context = sharedController();
    while (auto parent = context->parent_.lock())
        context = parent;
    return context;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    // Only the outermost controller of a presented tree has presenting_ set, so inner screens find
    // their presenter by climbing.
    for (auto controller = std::const_pointer_cast<ViewController>(
             std::static_pointer_cast<const ViewController>(shared_from_this()));
         controller; controller = controller->parent_.lock()) {
        if (auto presenter = controller->presenting_.lock())
            return presenter;
    }
    return nullptr;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
    std::function<void()> completion)
{
    auto context = presentationContext();
    // Besides a busy context, this refuses a controller that has a parent or is already presented.
    // The context's view is tested without loading it.
    if (!controller || context->presented_ || context->transitionInFlight_ || controller->parentViewController()
        || controller->presenting_.lock() || !context->view_)
        return;
    auto window = context->view_->window();
    if (!window)
        return;

    // The links and flags are set before any callback runs, so a present or dismiss attempted from
    // one of them on this context is refused.
    context->presented_ = controller;
    context->transitionInFlight_ = true;
    controller->presenting_ = context;
    controller->beingPresented_ = true;
    // The presented screen is the front-most one now: the screens turn as it supports.
    Screen::main().attemptRotationToDeviceOrientation();

    const gfx::Rect bounds = window->bounds();
    const auto& view = controller->view();
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // An animated view starts one window height down: in a window 480 high it begins at y 480 and
    // slides to 0.
    view->setFrame(animated ? bounds.offsetBy(0, bounds.height()) : bounds);
    // Both will- calls come before the view joins the window, the leaving screen's first.
    context->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);

    auto finish = [context, controller, completion = std::move(completion)](bool) {
        // The presenter's view leaves the window while it is covered, as on the phone.
        if (context->view_ && context->presented_ == controller)
            context->view_->setHidden(true);
        // Cleared before the did- calls, so viewDidAppear or the completion may present or dismiss
        // straight away. beingPresented_ stays set until viewDidAppear has returned.
        context->transitionInFlight_ = false;
        context->endAppearanceTransition();
        controller->endAppearanceTransition();
        controller->beingPresented_ = false;
        if (completion)
            completion();
    };
    // Without animation, finish and the completion run before this method returns.
    if (animated)
        View::animate(presentationDuration, [&] { view->setFrame(bounds); }, std::move(finish));
    else
        finish(true);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    auto context = presentationContext();
    std::shared_ptr<ViewController> presenter;
    // If A presents B, a call on B or on a child of B finds A as presenter. Once B presents C, the
    // same call dismisses C instead.
    if (context->presented_)
        presenter = context;
    else
        presenter = context->presenting_.lock();
    if (!presenter || presenter->transitionInFlight_)
        return;
    auto presented = presenter->presented_;
    if (!presented)
        return;
    // Whatever the dismissed controller presents goes with it, without a show of its own.
    if (presented->presented_)
        presented->dismissViewController(false);

    presenter->transitionInFlight_ = true;
    presented->beingDismissed_ = true;
    presented->beginAppearanceTransition(false, animated);
    // Presenting hid this view when it finished, so it has to show again before the covering view
    // slides away.
    if (presenter->view_)
        presenter->view_->setHidden(false);
    presenter->beginAppearanceTransition(true, animated);

    auto finish = [presenter, presented, completion = std::move(completion)](bool) {
        if (presented->view_)
            presented->view_->removeFromSuperview();
        // The links go before the rotation attempt, so the dismissed screen no longer counts as
        // front-most. The captured pointer keeps it alive for its did-disappear call, in which
        // presentingViewController() no longer finds this presenter.
        presenter->presented_.reset();
        presented->presenting_.reset();
        // The presenter is the front-most screen again: the screens turn back to what it supports.
        Screen::main().attemptRotationToDeviceOrientation();
        presenter->transitionInFlight_ = false;
        presented->endAppearanceTransition();
        presenter->endAppearanceTransition();
        presented->beingDismissed_ = false;
        if (completion)
            completion();
    };
    // Reads view_ so that a dismissal never loads a view; with none there is nothing to slide and
    // finish runs at once.
    auto view = presented->view_;
    if (animated && view) {
        const gfx::Rect frame = view->frame();
        View::animate(presentationDuration, [&] { view->setFrame(frame.offsetBy(0, frame.height())); }, std::move(finish));
    } else {
        finish(true);
    }
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    if (view_) {
        if (auto superview = view_->superview())
            return superview;
    }
    if (auto presenter = presenting_.lock())
        return presenter;
    return parent_.lock();
}

void ViewController::setRootViewController(Window& window, std::shared_ptr<ViewController> controller)
{
    window.setRootViewController(std::move(controller));
}

void ViewController::rootViewControllerDidChange(Window& window, const std::shared_ptr<ViewController>& previous)
{
    auto controller = window.rootViewController();
    // True only when the view sits directly in this window. The same root whose view was taken out
    // elsewhere is therefore installed again, while a plain repeat returns below.
    const bool installed = controller && controller->view_ && controller->view_->superview().get() == &window;
    if (previous == controller && (installed || !controller))
        return;
    // The old root goes through its whole disappearance before the new root's view is asked for,
    // and perhaps loaded, below.
    if (previous && previous != controller) {
        previous->beginAppearanceTransition(false, false);
        if (previous->view_ && previous->view_->superview().get() == &window)
            previous->view_->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    if (!controller || installed)
        return;
    const auto& view = controller->view();
    view->setFrame(window.bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    controller->beginAppearanceTransition(true, false);
    // Behind whatever the program put onto the window itself.
    window.insertSubview(view, 0);
    // Layout is settled before the did-appear call, so viewDidAppear sees final frames.
    view->layoutIfNeeded();
    controller->endAppearanceTransition();
}

} // namespace ui
