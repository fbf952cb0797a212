/*
 * Creates an account's state on first use and returns a reference to it, to be used only while the
 * caller holds the lock.
 */
#include "tools/sample-service/KeptState.h"

namespace sample {

KeptState::KeptState(Seed seed)
    : seed_(std::move(seed))
{
}

fnd::Value& KeptState::stateOf(const std::string& userId)
{
    auto found = states_.find(userId);
    if (found == states_.end()) {
        fnd::Value seed = seed_ ? seed_(userId) : fnd::Value::object();
        // A seed that is not an object is replaced by an empty one.
        found = states_.emplace(userId, seed.is_object() ? std::move(seed) : fnd::Value::object()).first;
    }
    return found->second;
}

} // namespace sample
