/*
 * Narrows the caller's request to three members and hands it to RequestCall::record.
 */
#include "service/RecommendJobRequest.h"

#include "service/RequestCall.h"

std::optional<fnd::Value> RecommendJobRequest::searchRecommendJobs(const fnd::Value& request)
{
    return RequestCall::record("/job/recommand", RequestCall::pick(request, { "keyWord", "beginIndex", "endIndex" }));
}
