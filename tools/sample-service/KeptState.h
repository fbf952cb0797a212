#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace sample {

// What each account did during the run (follows, favourites, reminders, applications, resume
// entries, profile changes, feedback, comments and their likes, the lecture subscription,
// finished assessments), kept in memory until the service stops and never written to the
// data folder. An account's state starts as its seed (see
// Catalogue::accountSeed) the first time it is used. Thread-safe: every read or change runs
// under one lock.
class KeptState {
public:
    using Seed = std::function<fnd::Value(const std::string& userId)>;
    explicit KeptState(Seed seed);

    // Runs `use` on the account's state object, under the lock; its changes are kept.
    // REQUIRES: `userId` is not empty (a signed-out request has no state).
    template<typename Use>
    auto with(const std::string& userId, Use&& use)
    {
        std::lock_guard lock(mutex_);
        return use(stateOf(userId));
    }

    // Runs `use(userId, state)` on each account used so far, under the lock, until it returns
    // true; for the calls that name an item but not its account (a feedback thread by its id).
    template<typename Use>
    void withEach(Use&& use)
    {
        std::lock_guard lock(mutex_);
        for (auto& [userId, state] : states_) {
            if (use(userId, state))
                return;
        }
    }

    // A new id, unique within the run, for what a person makes (a feedback thread, a comment).
    long long nextId() { return ++lastId_; }

private:
    fnd::Value& stateOf(const std::string& userId);

    Seed seed_;
    std::mutex mutex_;
    std::map<std::string, fnd::Value> states_;
    std::atomic<long long> lastId_ { 90000 };
};

} // namespace sample
