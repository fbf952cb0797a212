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

// Sets how the program's heap keeps memory, before any thread that allocates starts: two arenas,
// so that the next thread reuses what a worker freed (the replies parsed on workers, the lists
// encoded for the settings file); and blocks of 4 MB and more (a page's picture bytes, a reply's
// body) taken from the system and given back as they are freed, always (the heap's own rule
// raises that bound as big blocks are freed, after which they stay in the arenas); smaller ones,
// the screen's picture of a page among them, are reused from the heap rather than faulted in
// anew each time. What the heap holds free between blocks in use goes back once the start-up
// settled and after a big page went (fnd::giveBackHeapSoon). Main thread, first in main.
void setUpHeap();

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
