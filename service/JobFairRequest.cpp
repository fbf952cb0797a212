/*
 * Builds the job-fair parameters and leaves the exchange to RequestCall. Search and detail exist
 * in pairs that send the same path and parameters and differ only in how the answer is judged: the
 * plain calls use RequestCall::record, the Outcome calls use jobFairAnswer. The expiry check is
 * built on the plain detail call, so each check costs an exchange of its own.
 */
#include "service/JobFairRequest.h"

#include "platform/foundation/DateFormatter.h"
#include "service/RequestCall.h"

#include <string_view>

namespace {

std::optional<fnd::Value> jobFairAnswer(std::string_view path, const fnd::Value& parameters)
{
    auto outcome = RequestCall::send(path, parameters);
    if (!outcome.succeeded())
        return std::nullopt;
    if (!outcome.data.is_object())
        return fnd::Value::object();
    // A member of a local object is not moved implicitly on return; without the move the whole
    // reply tree would be copied.
    return std::move(outcome.data);
}

fnd::Value jobFairSearchParameters(const fnd::Value& request)
{
    return RequestCall::pick(request, { "keyWord", "cityCode", "startDate", "beginIndex", "endIndex" });
}

} // namespace

std::optional<fnd::Value> JobFairRequest::searchJobFairs(const fnd::Value& request)
{
    return RequestCall::record("/recruit/search", jobFairSearchParameters(request));
}

std::optional<fnd::Value> JobFairRequest::getJobFairDetailWithUser(const std::string& recruitId,
                                                                   const std::optional<std::string>& userId)
{
    return RequestCall::record("/recruit/detail", { { "recruitId", recruitId }, { "userId", userId.value_or("") } });
}

std::optional<fnd::Value> JobFairRequest::searchJobFairsOutcome(const fnd::Value& request)
{
    return jobFairAnswer("/recruit/search", jobFairSearchParameters(request));
}

std::optional<fnd::Value> JobFairRequest::getJobFairDetailWithUserOutcome(const std::string& recruitId,
                                                                          const std::optional<std::string>& userId)
{
    return jobFairAnswer("/recruit/detail", { { "recruitId", recruitId }, { "userId", userId.value_or("") } });
}

long long JobFairRequest::collectJobFairWithUser(const std::string& recruitId, const std::string& userId)
{
    return RequestCall::status("/recruit/collect", { { "recruitId", recruitId }, { "userId", userId } });
}

long long JobFairRequest::checkJobFairExpireWithUser(const std::string& recruitId,
                                                     const std::optional<std::string>& userId)
{
    auto detail = getJobFairDetailWithUser(recruitId, userId);
    if (!detail)
        return -1;
    const fnd::Value* startTime = fnd::member(*detail, "startTime");
    if (!startTime || !startTime->is_string())
        return 0;
    auto startDay = fnd::DateFormatter("yyyy-MM-dd").dateFromString(startTime->get_ref<const std::string&>());
    if (!startDay)
        return 0;
    // The parsed day stands for its first moment. For a fair starting on the 10th, the result is 0
    // at 23:59 on the 9th and already -1 at 09:00 on the 10th, while the fair may still be
    // running.
    return *startDay < fnd::Date::now() ? -1 : 0;
}
