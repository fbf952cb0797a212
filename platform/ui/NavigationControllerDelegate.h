#pragma once

#include <memory>

namespace ui {

class NavigationController;
class ViewController;

// Told as a navigation controller shows a screen. Every method is optional.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;

    // Before the screen's view comes in, and after it has.
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&,
        const std::shared_ptr<ViewController>&, bool /*animated*/)
    {
    }
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&,
        const std::shared_ptr<ViewController>&, bool /*animated*/)
    {
    }
};

} // namespace ui
