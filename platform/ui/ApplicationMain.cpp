#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Transfer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <malloc.h>

namespace ui {

std::shared_ptr<ApplicationDelegate> launchApplication(const DelegateFactory& makeDelegate)
{
    std::shared_ptr<ApplicationDelegate> delegate = makeDelegate ? makeDelegate() : nullptr;
    Application& application = Application::shared();
    application.setDelegate(delegate);
    if (delegate) {
        delegate->applicationDidFinishLaunchingWithOptions(application, fnd::Value::object());
        delegate->applicationDidBecomeActive(application);
    }
    return delegate;
}

void setUpHeap()
{
    ::mallopt(M_ARENA_MAX, 2);
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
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
