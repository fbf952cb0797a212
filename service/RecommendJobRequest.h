#pragma once

#include "platform/foundation/Value.h"

#include <optional>

// One page of recommended jobs: a blocking exchange on the calling thread, recorded as traffic
// whatever its outcome.
class RecommendJobRequest {
public:
    // Sends "keyWord", "beginIndex", "endIndex" of the request (a missing one as the empty
    // text). `data` (its jobs under "jobList"), or nothing on any failure; stores no text.
    static std::optional<fnd::Value> searchRecommendJobs(const fnd::Value& request);
};
