#include "fuzz/FuzzFrame.h"

#include "core/BaseViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace fuzzing {

FuzzFrame::FuzzFrame()
{
    prepareEnvironment();
    home = BaseViewController::create();
    frame = ui::TabBarController::create();
    for (int i = 0; i < 4; ++i)
        stacks.push_back(ui::NavigationController::create(i == 0 ? home : ui::ViewController::create()));
    frame->setViewControllers({stacks.begin(), stacks.end()});
    window = ui::Window::create();
    window->makeKeyAndVisible();
    ui::ViewController::setRootViewController(*window, frame);
    settle();
}

FuzzFrame::~FuzzFrame()
{
    // Screens may still wait for a delayed task or a worker's reply: let them end first.
    settle(ui::NavigationController::transitionDuration);
    settle(5);
    fnd::RunLoop::main().reset();
    fnd::NotificationCenter::defaultCenter().removeAllObservers();
    ui::Application::resetForTesting();
    fnd::UserDefaults::resetStandard();
}

} // namespace fuzzing
