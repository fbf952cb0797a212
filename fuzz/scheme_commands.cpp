// Addresses opened from outside, handed to the application delegate as the system hands them:
// own-scheme commands reach the home screen's command handler, others the sign-in and sharing
// components.
#include "app/AppDelegate.h"
#include "core/BaseViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/FuzzFrame.h"
#include "home/SchemeCommands.h"
#include "platform/ui/Application.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::prepareScreens();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzFrame frame;
    auto commands = SchemeCommands::create(frame.home);
    commands->viewDidLoad();
    auto delegate = std::make_shared<AppDelegate>();
    std::string address(fuzzing::text(data, size));
    delegate->applicationOpenURL(ui::Application::shared(), address, "");
    delegate->applicationHandleOpenURL(ui::Application::shared(), address);
    fuzzing::settle(SchemeCommands::kDetailDelaySeconds + 1);
    return 0;
}
