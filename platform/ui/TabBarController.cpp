/*
 * Holds a list of child controllers and shows the view of the selected one under a tab bar. The
 * index selected_ refers to controllers_, whose order the bar's items follow, so an index reported
 * by the bar can be used directly. Taps go through tabTapped, which consults the delegate and then
 * joins the path used by code, setSelectedIndex and show. Before the view loads only the state
 * changes; containerViewDidLoad then puts the selected view in place. Final frames come from
 * layoutContent.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/internal/ContainerView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<TabBarController> TabBarController::create()
{
    return std::make_shared<TabBarController>();
}

TabBarController::TabBarController()
{
    const gfx::Rect screen = Screen::main().bounds();
    tabBar_ = TabBar::create({0, screen.height() - TabBar::barHeight, screen.width(), TabBar::barHeight});
    tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
}

TabBarController::~TabBarController() = default;

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    // Covers noSelection as well as an index the list no longer reaches.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= controllers_.size())
        return nullptr;
    return controllers_[static_cast<std::size_t>(selected_)];
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& controller : controllers) {
        // Nulls, this controller itself and repeats are dropped; a repeated controller keeps its
        // first place.
        if (controller && controller.get() != this && std::find(unique.begin(), unique.end(), controller) == unique.end())
            unique.push_back(std::move(controller));
    }
    // Read before controllers_ is replaced, because selected_ is an index into the old list.
    auto previous = selectedViewController();
    for (const auto& old : controllers_) {
        // The outgoing selected controller stays a child for now, so that show can run its
        // disappearance first; it is removed further down.
        if (std::find(unique.begin(), unique.end(), old) == unique.end() && old != previous)
            old->removeFromParentViewController();
    }
    for (const auto& controller : unique) {
        if (controller->parentViewController().get() != this)
            addChildViewController(controller);
    }
    controllers_ = std::move(unique);

    int index = noSelection;
    // With B selected in A, B, C, a new list B, C gives index 0. If B is gone and the new list is
    // just A, clamp(1, 0, 0) gives 0. Starting from noSelection, the clamp turns -1 into 0, the
    // first tab.
    if (auto kept = std::find(controllers_.begin(), controllers_.end(), previous); previous && kept != controllers_.end())
        index = static_cast<int>(kept - controllers_.begin());
    else if (!controllers_.empty())
        index = std::clamp(selected_, 0, static_cast<int>(controllers_.size()) - 1);
    selected_ = index;
    updateTabBarItems();
    auto next = selectedViewController();
    if (previous != next)
        show(previous, next);
    if (previous && std::find(controllers_.begin(), controllers_.end(), previous) == controllers_.end())
        previous->removeFromParentViewController();
    // Needed even when the selected controller stayed, since show is then skipped and nothing else
    // would bring the bar and the frames up to date.
    updateTabBarVisibility();
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= controllers_.size() || index == selected_)
        return;
    auto previous = selectedViewController();
    selected_ = index;
    tabBar_->setSelectedItem(selectedViewController()->tabBarItem());
    show(previous, selectedViewController());
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    auto found = std::find(controllers_.begin(), controllers_.end(), controller);
    if (found != controllers_.end())
        setSelectedIndex(static_cast<int>(found - controllers_.begin()));
}

void TabBarController::updateTabBarItems()
{
    std::vector<std::shared_ptr<TabBarItem>> items;
    items.reserve(controllers_.size());
    for (const auto& controller : controllers_)
        items.push_back(controller->tabBarItem());
    tabBar_->setItems(std::move(items));
    // The bar forgets a selection whose item is missing from the new list, so it is set again
    // after setItems.
    if (auto selected = selectedViewController())
        tabBar_->setSelectedItem(selected->tabBarItem());
}

void TabBarController::updateTabBarVisibility()
{
    // The cast gives null for other kinds of controller, and the bar then stays visible.
    auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    tabBar_->setHidden(navigation && navigation->hidesBottomBar());
    layoutContent();
}

void TabBarController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to)
{
    if (!isViewLoaded())
        return;
    auto self = sharedController();
    // Taken once, so that each appearance transition begun below is also ended, even if the state
    // changes in between.
    const bool onScreen = isAppearing();
    // Asks for the view ahead of the transition, so that it exists when the appearance calls
    // start.
    if (to)
        to->view();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    const auto& container = view();
    // The old view is taken out only if it still sits in this container; it may have been moved
    // elsewhere.
    if (from && from->isViewLoaded() && from->view()->superview() == container)
        from->view()->removeFromSuperview();
    if (to)
        container->insertSubviewBelow(to->view(), tabBar_.get());
    // Sets the new view's frame, so it has to come after the insertion and before the layout
    // below.
    updateTabBarVisibility();
    if (to)
        to->view()->layoutIfNeeded();
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
}

void TabBarController::tabTapped(std::size_t index)
{
    if (index >= controllers_.size())
        return;
    auto self = sharedController();
    // A strong copy, as the delegate may change the list while it is being asked.
    auto controller = controllers_[index];
    auto delegate = delegate_.lock();
    if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, controller))
        return;
    if (static_cast<int>(index) == selected_) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            navigation->popToRootViewController(true);
    } else {
        setSelectedIndex(static_cast<int>(index));
    }
    // Also called when the tab was already selected.
    if (delegate)
        delegate->tabBarControllerDidSelectViewController(*this, controller);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const
{
    auto selected = selectedViewController();
    // Just the selected child takes part in this controller's appearance, and only once its view
    // is loaded.
    if (!selected || !selected->isViewLoaded())
        return {};
    return {selected};
}

void TabBarController::loadView()
{
    auto container = std::make_shared<internal::ContainerView>(Screen::main().bounds(), "TabBarControllerView");
    container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The controller owns the container and the container owns this closure, so a strong reference
    // would keep all of them alive for good.
    std::weak_ptr<ViewController> weak = sharedController();
    container->onLayout = [weak] {
        if (auto controller = std::static_pointer_cast<TabBarController>(weak.lock()))
            controller->layoutContent();
    };
    setView(std::move(container));
}

void TabBarController::containerViewDidLoad()
{
    const auto& container = view();
    container->addSubview(tabBar_);
    std::weak_ptr<ViewController> weak = sharedController();
    tabBar_->onItemTapped = [weak](std::size_t index) {
        if (auto controller = std::static_pointer_cast<TabBarController>(weak.lock()))
            controller->tabTapped(index);
    };
    // Shows a selection made before the view was loaded, when show returned early.
    if (auto selected = selectedViewController())
        container->insertSubviewBelow(selected->view(), tabBar_.get());
    updateTabBarVisibility();
}

void TabBarController::layoutContent()
{
    if (!isViewLoaded())
        return;
    const auto& container = view();
    const gfx::Rect bounds = container->bounds();
    tabBar_->setFrame({0, bounds.height() - TabBar::barHeight, bounds.width(), TabBar::barHeight});
    auto selected = selectedViewController();
    if (!selected || !selected->isViewLoaded() || selected->view()->superview() != container)
        return;
    const bool covers = tabBar_->isHidden() || tabBar_->isTranslucent();
    // In a container 480 high the view gets 480 under a hidden or translucent bar, and 480 - 49 =
    // 431 above an opaque one.
    selected->view()->setFrame({0, 0, bounds.width(), covers ? bounds.height() : bounds.height() - TabBar::barHeight});
}

} // namespace ui
