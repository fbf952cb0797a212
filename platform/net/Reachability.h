#pragma once

#include <atomic>

namespace net {

// Whether the general internet route is reachable, and how. There is no radio to watch here:
// the status is an input that the jobclient driver and tests set. Safe from any thread.
class Reachability {
public:
    enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

    static Reachability& internet();

    Status currentReachabilityStatus() const { return status_.load(); }
    bool isReachable() const { return currentReachabilityStatus() != Status::NotReachable; }

    // Input face. The status starts as ReachableViaWiFi.
    void setStatus(Status status) { status_.store(status); }

private:
    std::atomic<Status> status_{Status::ReachableViaWiFi};
};

} // namespace net
