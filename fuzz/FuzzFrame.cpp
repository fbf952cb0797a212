/*
 * Builds the tabbed screens that a fuzz input runs against and clears the process-wide state after
 * it. The constructor prepares the environment, then the controllers, then the window; the
 * destructor lets pending work finish before it resets the shared services.
 */
#include "fuzz/FuzzFrame.h"

#include "core/BaseViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <filesystem>

namespace fuzzing {

void prepareScreens()
{
    prepareEnvironment();
    for (const auto& font : {gfx::Font::helvetica(14), gfx::Font::systemFont(14)})
        (void)gfx::TextMeasurer::current()->sizeOfLine("职位 Jobs", font);
    // Built and torn down at once, so a full cycle has run before the first input.
    FuzzFrame warmUp;
}

FuzzFrame::FuzzFrame()
{
    prepareEnvironment();
    home = BaseViewController::create();
    frame = ui::TabBarController::create();
    // Only tab 0 gets the client screen; the other three hold plain controllers.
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
    // A pushed screen finishes its transition before it is dropped.
    settle(ui::NavigationController::transitionDuration);
    // The members are released only after this body, so the screens still exist while the loop and
    // observers are cleared.
    fnd::RunLoop::main().reset();
    fnd::NotificationCenter::defaultCenter().removeAllObservers();
    ui::Application::resetForTesting();
    // Each input starts from an empty defaults file, as a fresh install would.
    std::error_code ignored;
    // The path comes from the current defaults, so the file goes before they are reset. The error
    // code keeps a failed removal from throwing out of the destructor, which would end the
    // process.
    std::filesystem::remove(fnd::UserDefaults::standard().filePath(), ignored);
    fnd::UserDefaults::resetStandard();
}

} // namespace fuzzing
