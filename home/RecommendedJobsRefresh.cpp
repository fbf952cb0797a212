#include "home/RecommendedJobsRefresh.h"

#include "core/Common.h"
#include "store/JobRecommended.h"

#include <set>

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

int RecommendedJobsRefresh::storeBatch(const std::string& userId, const fnd::Value& data, fnd::Date now)
{
    const auto* total = fnd::member(data, "total");
    const auto* jobList = fnd::member(data, "jobList");
    if (!total || fnd::intValue(*total) < 1 || !jobList || !jobList->is_array())
        return 0;
    std::set<std::string> known;
    for (const auto& stored : JobRecommended::getJobRecommended(userId))
        if (!stored->jobId().is_null())
            known.insert(fnd::stringValue(stored->jobId()));
    const auto day = JobRecommended::todayText(now);
    int saved = 0;
    for (auto item = jobList->rbegin(); item != jobList->rend(); ++item) {
        auto record = JobRecommended::initWithDictionary(*item);
        if (!record->jobId().is_null() && !known.insert(fnd::stringValue(record->jobId())).second)
            continue;
        record->setUserId(userId);
        record->setInsertDate(day);
        saved += record->save() ? 1 : 0;
    }
    return saved;
}
