#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Heap.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Transfer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <malloc.h>

namespace ui {

namespace {

// Seconds after launch by which the start-up hold is over and the first screen's replies are in.
constexpr double kStartUpSettles = 5;

} // namespace

std::shared_ptr<ApplicationDelegate> launchApplication(const DelegateFactory& makeDelegate)
{
    std::shared_ptr<ApplicationDelegate> delegate = makeDelegate ? makeDelegate() : nullptr;
    Application& application = Application::shared();
    application.setDelegate(delegate);
    if (delegate) {
        delegate->applicationDidFinishLaunchingWithOptions(application, fnd::Value::object());
        delegate->applicationDidBecomeActive(application);
    }
    // The start-up frees much in blocks between blocks it keeps (fonts, pictures, the first
    // replies): given back once it settled, the client rests at what it holds.
    fnd::RunLoop::main().postAfter(kStartUpSettles, [] { fnd::giveBackHeapSoon(); });
    return delegate;
}

void setUpHeap()
{
    ::mallopt(M_ARENA_MAX, 2);
    ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

bool finishBackgroundWork(double realTimeoutSeconds)
{
    net::stopAllTransfers();
    bool drained = fnd::DispatchQueue::drainWorkers(realTimeoutSeconds);
    fnd::RunLoop::main().runUntilIdle();
    return drained;
}

int runApplication(int /*argc*/, char** /*argv*/, const DelegateFactory& makeDelegate)
{
    auto delegate = launchApplication(makeDelegate);
    Application& application = Application::shared();
    while (!application.isTerminationRequested())
        fnd::RunLoop::main().run();
    if (delegate)
        delegate->applicationWillTerminate(application);
    finishBackgroundWork();
    return 0;
}

} // namespace ui
