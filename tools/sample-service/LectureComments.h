#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// The comments sent on job lectures during the run ("/jobLecture/addComment"), so that a person
// sees theirs: the comment's reply counts it on top of its file's count, and each later
// "/jobLecture/hotJobDetail" of that lecture lists the new comments first and counts them, until
// the service stops. A lecture detail's `jobId` is the one asked for. Thread-safe.
class LectureComments {
public:
    // Keeps a lecture comment; any other request changes nothing.
    void note(std::string_view method, const fnd::Value& parameter);
    // The reply body before it is paged, with the run's comments on the request's lecture; any
    // other method's body unchanged.
    fnd::Value apply(std::string_view method, const fnd::Value& parameter, fnd::Value body) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<fnd::Value>> comments_;
};

} // namespace sample
