#pragma once

#include <memory>

namespace ui {

class TabBarController;
class ViewController;

// Asked and told about a person's taps on the tab bar only; choosing a tab from code asks
// and tells nothing. Every method is optional.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;

    // False keeps the current tab.
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&)
    {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) { }
};

} // namespace ui
