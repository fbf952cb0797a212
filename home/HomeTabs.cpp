/*
 * Finds the root tab bar through the application delegate and switches its tabs; while there is no
 * frame, select() does nothing.
 */
#include "home/HomeTabs.h"

#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "platform/ui/Application.h"

std::shared_ptr<ui::TabBarController> HomeTabs::rootTabFrame()
{
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
    return delegate ? delegate->mainTabBar() : nullptr;
}

void HomeTabs::select(int index)
{
    if (auto frame = rootTabFrame())
        frame->setSelectedIndex(index);
}
