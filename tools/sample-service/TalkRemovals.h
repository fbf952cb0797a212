#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace sample {

// The career talks each user removed from "my career talks" during the run: one by one through
// "/campusTalk/recoDel" (its "campustalkids", several joined by commas), all at once through
// "/campusTalk/recoClear". That user's later "/campusTalk/recoList" replies leave them out and
// lower their `total`, until the service stops. Thread-safe.
class TalkRemovals {
public:
    // Keeps what a deletion request removes; any other request changes nothing.
    void note(std::string_view method, const fnd::Value& parameter);
    // The `data` of a reply before it is paged: for "/campusTalk/recoList", without the talks
    // the requesting user removed; for any other method, unchanged.
    fnd::Value apply(std::string_view method, const fnd::Value& parameter, fnd::Value data) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::string>> removed_;
    std::set<std::string> cleared_;
};

} // namespace sample
