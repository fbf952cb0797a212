#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// The comments sent on job lectures during the run ("/jobLecture/addComment"), kept for every
// account alike: the comment's reply counts it on top of its file's count, each later
// "/jobLecture/hotJobDetail" of that lecture lists the new comments first, under their writer's
// name, and counts them, and the hall's "/jobLecture/hotList" counts them too, until the service
// stops. A lecture detail's `jobId` is the one asked for. Thread-safe.
class LectureComments {
public:
    // How the service names an account to others; "" when it has no name.
    using NameOf = std::function<std::string(const std::string& userId)>;

    // Keeps an accepted lecture comment under its writer's name; any other request changes
    // nothing.
    void note(std::string_view method, const fnd::Value& parameter, const NameOf& nameOf);
    // The reply body before it is paged, with the run's comments on the request's lecture (on
    // each listed lecture for the hall's list); any other method's body unchanged.
    fnd::Value apply(std::string_view method, const fnd::Value& parameter, fnd::Value body) const;

private:
    fnd::Value withHallCounts(fnd::Value body) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<fnd::Value>> comments_;
};

} // namespace sample
