/*
 * Lets a user's stored batch serve for the rest of the day it was accepted, unless the profile
 * flag is set. prepare() reads those two marks, and applyReply() resets them through
 * markRefreshed().
 */
#include "home/RecommendedJobsRefresh.h"

#include "core/Common.h"
#include "store/JobRecommended.h"


RecommendedJobsRefresh::Step RecommendedJobsRefresh::prepare(const std::string& userId, fnd::Date now)
{
    const auto storedDay = Common::stringFromUserDefaults(userId);
    const bool profileChanged = Common::boolFromUserDefaults(kUserInfoIsUpdateKey);
    JobRecommended::deleteExpiredData(JobRecommended::expiryCutOff(now));
    if (profileChanged || storedDay != JobRecommended::todayText(now))
        return Step::Fetch;
    return Step::ReadLocal;
}

void RecommendedJobsRefresh::markRefreshed(const std::string& userId, fnd::Date now)
{
    Common::setStringToUserDefaultsWithKey(JobRecommended::todayText(now), userId);
    Common::setBoolToUserDefaultsWithKey(false, kUserInfoIsUpdateKey);
}

bool RecommendedJobsRefresh::applyReply(const std::string& userId, const fnd::Value& reply, fnd::Date now)
{
    const auto* header = fnd::member(reply, "mobileRespHeader");
    const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
    if (!code || fnd::intValue(*code) != 2000)
        return false;
    const auto* body = fnd::member(reply, "mobileRespBody");
    const auto* data = body ? fnd::member(*body, "data") : nullptr;
    // An accepted reply without "data" still passes an empty value on and marks the day. Saving
    // comes first, so an exception there leaves the day unmarked.
    JobRecommended::saveRecommendedJobs(userId, data ? *data : fnd::Value(), now);
    markRefreshed(userId, now);
    return true;
}
