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
