#include "platform/net/TransferWorker.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/detail/CurlTransfer.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace net {

namespace {

// Like a phone's HTTP stack, a few connections per host; further exchanges wait their turn.
constexpr long kMaxConnectionsPerHost = 6;

} // namespace

struct TransferWorker::State {
    struct Pending {
        TransferSetup setup;
        Completion completion;
    };
    struct Active {
        std::unique_ptr<CurlTransfer> transfer;
        Completion completion;
    };

    CURLM* multi = nullptr;
    mutable std::mutex mutex;
    std::deque<Pending> pending;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> activeCount{0};
    std::map<CURL*, Active> active; // worker thread only
    std::thread thread;
};

namespace {

// Constant-initialised and never destroyed, so it can still be read while the process ends.
std::atomic<TransferWorker*> sharedWorker{nullptr};

} // namespace

TransferWorker& TransferWorker::shared()
{
    // Replies are handed to the main queue: make sure it is built first, so it outlives us.
    fnd::DispatchQueue::main();
    static TransferWorker worker;
    static const bool published = (sharedWorker.store(&worker), true);
    (void)published;
    return worker;
}

void TransferWorker::wakeShared()
{
    if (TransferWorker* worker = sharedWorker.load())
        worker->wake();
}

TransferWorker::TransferWorker()
    : state_(std::make_unique<State>())
{
    CurlTransfer::initialiseLibrary();
    state_->multi = curl_multi_init();
    curl_multi_setopt(state_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    state_->thread = std::thread([this] { run(); });
}

TransferWorker::~TransferWorker()
{
    TransferWorker* self = this;
    sharedWorker.compare_exchange_strong(self, nullptr);
    state_->stopping = true;
    curl_multi_wakeup(state_->multi);
    state_->thread.join();
    // Exchanges still running when the process ends are dropped without a word.
    for (auto& [easy, active] : state_->active)
        curl_multi_remove_handle(state_->multi, easy);
    state_->active.clear();
    curl_multi_cleanup(state_->multi);
}

void TransferWorker::submit(TransferSetup setup, Completion completion)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->pending.push_back({std::move(setup), std::move(completion)});
        ++state_->activeCount;
    }
    curl_multi_wakeup(state_->multi);
}

void TransferWorker::wake()
{
    curl_multi_wakeup(state_->multi);
}

std::size_t TransferWorker::activeCount() const
{
    return state_->activeCount.load();
}

std::size_t TransferWorker::sharedActiveCount()
{
    TransferWorker* worker = sharedWorker.load();
    return worker ? worker->activeCount() : 0;
}

void TransferWorker::run()
{
    auto& s = *state_;
    // Counted until the completion has handed the result on, so that a zero count and an
    // empty main queue mean the reply has arrived.
    auto complete = [&s](Completion& completion, TransferResult result) {
        completion(std::move(result));
        --s.activeCount;
    };

    while (!s.stopping) {
        std::deque<State::Pending> arrivals;
        {
            std::lock_guard lock(s.mutex);
            arrivals.swap(s.pending);
        }
        for (auto& arrival : arrivals) {
            auto transfer = std::make_unique<CurlTransfer>(std::move(arrival.setup));
            if (!transfer->easy()) {
                complete(arrival.completion, transfer->finish(CURLE_FAILED_INIT));
            } else if (transfer->isCancelled()) {
                complete(arrival.completion, transfer->finishCancelled());
            } else {
                CURL* easy = transfer->easy();
                curl_multi_add_handle(s.multi, easy);
                s.active.emplace(easy, State::Active{std::move(transfer), std::move(arrival.completion)});
            }
        }

        // Cancelled exchanges end at once, even while they wait for a silent server.
        for (auto it = s.active.begin(); it != s.active.end();) {
            if (it->second.transfer->isCancelled()) {
                curl_multi_remove_handle(s.multi, it->first);
                auto active = std::move(it->second);
                it = s.active.erase(it);
                complete(active.completion, active.transfer->finishCancelled());
            } else {
                ++it;
            }
        }

        int running = 0;
        curl_multi_perform(s.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            curl_multi_remove_handle(s.multi, easy);
            auto found = s.active.find(easy);
            if (found == s.active.end())
                continue;
            auto& transfer = *found->second.transfer;
            const bool redirected = transfer.followRedirect(code);
            if (redirected && !transfer.isCancelled()) {
                curl_multi_add_handle(s.multi, easy);
                continue;
            }
            auto active = std::move(found->second);
            s.active.erase(found);
            complete(active.completion,
                     redirected ? active.transfer->finishCancelled() : active.transfer->finish(code));
        }

        curl_multi_poll(s.multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace net
