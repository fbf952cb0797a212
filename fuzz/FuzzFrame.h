#pragma once

#include <memory>
#include <vector>

class BaseViewController;
namespace ui {
class NavigationController;
class TabBarController;
class Window;
} // namespace ui

namespace fuzzing {

// Loads what the first screen of a process would load (fonts and their configuration), so
// that no input is timed for it; for LLVMFuzzerInitialize.
void prepareScreens();

// A four-tab frame in a key window with a plain client screen at the root of tab 0, made anew
// for one input; its end drops every screen, alert, pending task and observer it left, so that
// no input leaves state for the next.
class FuzzFrame {
public:
    FuzzFrame();
    ~FuzzFrame();
    FuzzFrame(const FuzzFrame&) = delete;
    FuzzFrame& operator=(const FuzzFrame&) = delete;

    std::shared_ptr<BaseViewController> home;
    std::shared_ptr<ui::TabBarController> frame;
    std::vector<std::shared_ptr<ui::NavigationController>> stacks;
    std::shared_ptr<ui::Window> window;
};

} // namespace fuzzing
