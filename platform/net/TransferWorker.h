#pragma once

#include "platform/net/Transfer.h"

#include <functional>
#include <memory>

namespace net {

// One worker thread that runs every asynchronous exchange of the process side by side.
class TransferWorker {
public:
    using Completion = std::function<void(TransferResult)>;

    static TransferWorker& shared();
    // Wakes the shared worker if it still runs. Requests that views own are cancelled when the
    // process ends, after the shared worker may already be gone.
    static void wakeShared();

    // Safe from any thread. `completion` runs exactly once, on the worker thread, when the
    // exchange ends (also when it fails or is cancelled through setup.cancelled).
    void submit(TransferSetup setup, Completion completion);
    // Makes the worker look at the cancel flags of its exchanges now rather than at its next tick.
    void wake();

    // Exchanges submitted and not yet handed to their completion.
    std::size_t activeCount() const;
    // The shared worker's count, 0 when it was never made (reading it makes nothing).
    static std::size_t sharedActiveCount();

    TransferWorker();
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

private:
    struct State;
    void run();
    std::unique_ptr<State> state_;
};

} // namespace net
