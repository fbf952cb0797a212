#include "store/JobRecommended.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "store/DBConnection.h"
#include "store/DBResultSet.h"
#include "store/DBUtils.h"

#include <algorithm>

namespace {

constexpr const char* kInsert =
    "INSERT INTO tb_jobRecommended ('userId', 'jobId', 'entName', 'jobName', 'location', 'jobType', "
    "'readState', 'publishTime', 'percent', 'istutor', 'regionCode', 'regionName', 'insertDate', "
    "'minSalary', 'maxSalary') VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? ,? ,?)";

// The members a reply item carries; userId and insertDate are the caller's.
constexpr JobRecommended::Column kReplyMembers[] = {
    JobRecommended::Column::jobId,     JobRecommended::Column::entName,    JobRecommended::Column::jobName,
    JobRecommended::Column::location,  JobRecommended::Column::jobType,    JobRecommended::Column::readState,
    JobRecommended::Column::publishTime, JobRecommended::Column::percent,  JobRecommended::Column::istutor,
    JobRecommended::Column::regionCode, JobRecommended::Column::regionName, JobRecommended::Column::minSalary,
    JobRecommended::Column::maxSalary,
};

std::string_view nameOf(JobRecommended::Column column)
{
    return JobRecommended::kColumnNames[static_cast<std::size_t>(column)];
}

std::shared_ptr<DBConnection> sharedConnection()
{
    return DBUtils::sharedDBUtils().dbo();
}

} // namespace

JobRecommended::JobRecommended(std::shared_ptr<DBConnection> dbo)
    : dbo_(std::move(dbo))
{
}

std::shared_ptr<JobRecommended> JobRecommended::create()
{
    return std::make_shared<JobRecommended>(sharedConnection());
}

std::shared_ptr<JobRecommended> JobRecommended::initWithDictionary(const fnd::Value& item)
{
    auto record = create();
    for (auto column : kReplyMembers) {
        const auto* member = fnd::member(item, nameOf(column));
        if (member && !member->is_null())
            record->setValue(column, fnd::stringValue(*member));
    }
    return record;
}

bool JobRecommended::save() const
{
    if (!dbo_)
        return false;
    return dbo_->executeUpdate(kInsert, DBConnection::Arguments(values_.begin(), values_.end()));
}

bool JobRecommended::updateReadState() const
{
    if (!dbo_)
        return false;
    return dbo_->executeUpdate("UPDATE tb_jobRecommended SET readState = ? WHERE userId = ? AND jobId = ?",
                               { readState(), userId(), jobId() });
}

bool JobRecommended::singleDelete() const
{
    if (!dbo_)
        return false;
    return dbo_->executeUpdate("DELETE FROM tb_jobRecommended WHERE userId = ? AND jobId = ?", { userId(), jobId() });
}

bool JobRecommended::deleteExpiredData(const std::string& cutOff)
{
    auto dbo = sharedConnection();
    return dbo && dbo->executeUpdate("DELETE FROM tb_jobRecommended WHERE insertDate < ?", { cutOff });
}

int JobRecommended::getReadStateNum(const std::string& userId)
{
    auto dbo = sharedConnection();
    if (!dbo)
        return 0;
    // The text column compared with the number 0 matches the text "0" only.
    auto rows = dbo->executeQuery("SELECT * FROM tb_jobRecommended WHERE userId = ? AND readState = 0", { userId });
    int count = 0;
    while (rows && rows->next())
        ++count;
    return count;
}

std::vector<std::shared_ptr<JobRecommended>> JobRecommended::getJobRecommended(const std::string& userId)
{
    std::vector<std::shared_ptr<JobRecommended>> list;
    auto dbo = sharedConnection();
    if (!dbo)
        return list;
    auto rows = dbo->executeQuery("SELECT * FROM tb_jobRecommended WHERE userId = ?", { userId });
    while (rows && rows->next())
        list.push_back(jobRecommendedFromResultSet(*rows));
    std::reverse(list.begin(), list.end());
    return list;
}

std::shared_ptr<JobRecommended> JobRecommended::jobRecommendedFromResultSet(const DBResultSet& row)
{
    auto record = create();
    for (std::size_t index = 0; index < kColumnCount; ++index)
        record->values_[index] = row.stringForColumn(kColumnNames[index]);
    return record;
}

std::string JobRecommended::todayText(fnd::Date now)
{
    return fnd::DateFormatter("yyyy-MM-dd").stringFromDate(now);
}

std::string JobRecommended::expiryCutOff(fnd::Date now)
{
    return todayText(fnd::Calendar::current().dateByAddingDays(now, -4));
}

int JobRecommended::saveRecommendedJobs(const std::string& userId, const fnd::Value& data, fnd::Date now)
{
    deleteExpiredData(expiryCutOff(now));
    const auto* total = fnd::member(data, "total");
    const auto* jobList = fnd::member(data, "jobList");
    if (!total || fnd::intValue(*total) < 1 || !jobList || !jobList->is_array())
        return 0;
    auto today = todayText(now);
    auto dbo = sharedConnection();
    // One transaction for the batch: one write to disk instead of one per row.
    bool inTransaction = dbo && dbo->beginTransaction();
    int saved = 0;
    for (auto item = jobList->rbegin(); item != jobList->rend(); ++item) {
        auto record = initWithDictionary(*item);
        record->setUserId(userId);
        record->setInsertDate(today);
        saved += record->save() ? 1 : 0;
    }
    if (inTransaction && !dbo->commit()) {
        dbo->rollback();
        return 0;
    }
    return saved;
}
