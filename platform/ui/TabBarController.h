#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBar;
class TabBarControllerDelegate;

// Screens side by side behind a tab bar: the selected screen's view fills the controller's
// view (under the translucent bar), the bar shows each screen's tab bar item. A person's tap
// on a tab asks the delegate, selects and tells it; a tap on the tab already selected takes
// a navigation controller back to its root. Choosing a tab from code goes around the
// delegate. The bar hides while the selected navigation controller has a screen on top that
// hides the bottom bar. Main thread only.
class TabBarController : public ViewController {
public:
    static constexpr int noSelection = -1;

    static std::shared_ptr<TabBarController> create();
    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Keeps the selected screen when it stays, else the same index (clamped), else the first.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    int selectedIndex() const { return selected_; }
    // An index out of range is ignored.
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    // Exists from the start, so that it can be styled before the view loads.
    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Re-reads the screens' tab bar items.
    void updateTabBarItems();
    // Hides or shows the bar for the selected screen.
    void updateTabBarVisibility();

protected:
    void loadView() override;
    void containerViewDidLoad() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to);
    void tabTapped(std::size_t index);
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> controllers_;
    int selected_ = noSelection;
    std::shared_ptr<TabBar> tabBar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

} // namespace ui
