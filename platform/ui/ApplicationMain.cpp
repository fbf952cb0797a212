#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Heap.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Transfer.h"
#include "platform/net/TransferWorker.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <malloc.h>

#include <cstdint>

namespace ui {

namespace {

// Seconds after launch by which the start-up hold is over and the first screen's replies are in.
constexpr double kStartUpSettles = 5;
// How often the start-up is looked at until then.
constexpr double kStartUpLook = 0.5;

// The start-up frees much in blocks between blocks it keeps (fonts, pictures, the first
// replies): given back as soon as it rests (no reply awaited, nothing on a worker, the main loop
// turned for nothing but this look since the last), and once more when it has surely settled,
// so that the client rests at what it holds.
void giveBackHeapAsStartUpRests(double waited, std::uint64_t workBefore)
{
    auto& loop = fnd::RunLoop::main();
    const bool rests = net::TransferWorker::sharedActiveCount() == 0 && fnd::DispatchQueue::workerItemCount() == 0
        && loop.workDone() <= workBefore + 1;
    if (rests || waited >= kStartUpSettles) {
        fnd::giveBackHeapSoon();
        if (waited < kStartUpSettles)
            loop.postAfter(kStartUpSettles - waited, [] { fnd::giveBackHeapSoon(); });
        return;
    }
    loop.postAfter(kStartUpLook, [waited, work = loop.workDone()] { giveBackHeapAsStartUpRests(waited + kStartUpLook, work); });
}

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
    fnd::RunLoop::main().postAfter(kStartUpLook, [work = fnd::RunLoop::main().workDone()] { giveBackHeapAsStartUpRests(kStartUpLook, work); });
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
