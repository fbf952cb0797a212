#include "service/JobFairRequest.h"

#include "platform/foundation/DateFormatter.h"
#include "service/RequestCall.h"

std::optional<fnd::Value> JobFairRequest::searchJobFairs(const fnd::Value& request)
{
    return RequestCall::record(
        "/recruit/search", RequestCall::pick(request, { "keyWord", "cityCode", "startDate", "beginIndex", "endIndex" }));
}

std::optional<fnd::Value> JobFairRequest::getJobFairDetailWithUser(const std::string& recruitId,
                                                                   const std::optional<std::string>& userId)
{
    return RequestCall::record("/recruit/detail", { { "recruitId", recruitId }, { "userId", userId.value_or("") } });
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
    return *startDay < fnd::Date::now() ? -1 : 0;
}
