#pragma once

#include <functional>
#include <memory>

namespace ui {

class ApplicationDelegate;

using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

// Makes the program's delegate, sets it on the shared application, and tells it that the
// program has finished launching and has become active. The caller keeps the delegate alive
// (the application knows it weakly) and drives the main run loop. Main thread.
std::shared_ptr<ApplicationDelegate> launchApplication(const DelegateFactory& makeDelegate);

// Ends what the program left running before it returns from main: every exchange under way or
// started later ends as cancelled, the dispatch queues finish their items, and the main run loop
// delivers what they hand back, so that no worker meets the process's exit. Returns whether the
// queues emptied within `realTimeoutSeconds`. Main thread, after applicationWillTerminate.
bool finishBackgroundWork(double realTimeoutSeconds = 10);

// The program's whole life: launches as above, runs the main run loop until
// Application::terminate() is asked for, tells the delegate it will terminate,
// finishes the background work and returns 0.
// Main thread.
int runApplication(int argc, char** argv, const DelegateFactory& makeDelegate);

} // namespace ui
