#pragma once

#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"

#include <memory>
#include <string>

// The window's root: four tabs (home, career guidance, discover, me), each screen inside a
// navigation controller in the user's skin. It is its own tab bar delegate, logs a page view
// for each tab a person taps and re-styles every bar when a user signs in. Main thread only.
class MainTabBarViewController : public ui::TabBarController, public ui::TabBarControllerDelegate {
public:
    static constexpr int kTabCount = 4;
    static constexpr const char* kIsFirstLoginKey = "isFirstLogin";
    static constexpr const char* kUserDidLoginNotification = "UserDidLoginNotification";

    static std::shared_ptr<MainTabBarViewController> create();
    MainTabBarViewController();
    ~MainTabBarViewController() override;

    void viewDidLoad() override;
    // Applies the stored user's whole skin to the tab bar and every navigation bar; nothing when
    // the record has no skin.
    void handleUserDidLogin();

    // Refuses the "我" tab while "isFirstLogin" is "yes"; any allowed tap sets it to "no".
    bool tabBarControllerShouldSelectViewController(ui::TabBarController& tabBarController,
        const std::shared_ptr<ui::ViewController>& controller) override;
    void tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
        const std::shared_ptr<ui::ViewController>& controller) override;

    bool shouldAutorotate() const override { return true; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return ui::InterfaceOrientationMask::Portrait;
    }

private:
    std::shared_ptr<MainTabBarViewController> sharedTabFrame()
    {
        return std::static_pointer_cast<MainTabBarViewController>(shared_from_this());
    }

    bool observing_ = false;
};
