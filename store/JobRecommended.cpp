/*
 * Keeps recommended jobs per user in tb_jobRecommended, one record object per row, with its
 * properties read and written by name. A reply passes through saveRecommendedJobs, which clears
 * expired rows, skips jobs already stored and inserts the rest through the shared connection.
 * Reading gives the rows back in reverse, which the saving order is matched to. The connection has
 * to be open before a record is created, as each record takes it at construction.
 */
#include "store/JobRecommended.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "store/DBConnection.h"
#include "store/DBResultSet.h"
#include "store/DBUtils.h"

#include <algorithm>
#include <set>

namespace {

// save binds one argument per entry of kPropertyNames, so that list must hold these fifteen
// columns in this order. A different count is refused when preparing; a different order would put
// values in the wrong columns unnoticed.
constexpr const char* kInsert =
    "INSERT INTO tb_jobRecommended ('userId', 'jobId', 'entName', 'jobName', 'location', 'jobType', "
    "'readState', 'publishTime', 'percent', 'istutor', 'regionCode', 'regionName', 'insertDate', "
    "'minSalary', 'maxSalary') VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? ,? ,?)";

// The members a reply item carries; userId and insertDate are the caller's.
constexpr std::string_view kReplyMembers[] = {
    "jobId",   "entName", "jobName",    "location",   "jobType",   "readState", "publishTime",
    "percent", "istutor", "regionCode", "regionName", "minSalary", "maxSalary",
};

std::shared_ptr<DBConnection> sharedConnection()
{
    return DBUtils::sharedDBUtils().dbo();
}

// A property as the argument it binds: NULL for nil and for null.
DBConnection::Argument argument(const JobRecommended& record, std::string_view name)
{
    const auto* value = record.valueForKey(name);
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

} // namespace

JobRecommended::JobRecommended(Token token)
    : WXRecord<JobRecommended>(token)
    , dbo_(sharedConnection())
{
}

std::shared_ptr<JobRecommended> JobRecommended::initWithDictionary(const fnd::Value& item)
{
    auto record = create();
    for (auto name : kReplyMembers) {
        const auto* member = fnd::member(item, name);
        // A missing or null member leaves the property unset, and save then writes NULL for it.
        if (member && !member->is_null())
            record->setValueForKey(name, fnd::Value(fnd::stringValue(*member)));
    }
    return record;
}

bool JobRecommended::save() const
{
    if (!dbo_)
        return false;
    DBConnection::Arguments arguments;
    for (auto name : kPropertyNames)
        arguments.push_back(argument(*this, name));
    return dbo_->executeUpdate(kInsert, arguments);
}

bool JobRecommended::updateReadState() const
{
    if (!dbo_)
        return false;
    // In SQL nothing equals NULL, so a record without userId or jobId changes no row. The result
    // is still true, as matching no row is not a failure.
    return dbo_->executeUpdate("UPDATE tb_jobRecommended SET readState = ? WHERE userId = ? AND jobId = ?",
                               { argument(*this, "readState"), argument(*this, "userId"), argument(*this, "jobId") });
}

bool JobRecommended::singleDelete() const
{
    if (!dbo_)
        return false;
    return dbo_->executeUpdate("DELETE FROM tb_jobRecommended WHERE userId = ? AND jobId = ?",
                               { argument(*this, "userId"), argument(*this, "jobId") });
}

bool JobRecommended::deleteExpiredData(const std::string& cutOff)
{
    auto dbo = sharedConnection();
    // Dates written yyyy-MM-dd sort as text in calendar order, which makes this comparison valid.
    // Rows of the cut-off day itself stay.
    return dbo && dbo->executeUpdate("DELETE FROM tb_jobRecommended WHERE insertDate < ?", { cutOff });
}

int JobRecommended::getReadStateNum(const std::string& userId)
{
    auto dbo = sharedConnection();
    if (!dbo)
        return 0;
    // The text column compared with the number 0 matches the text "0" only.
    auto rows = dbo->executeQuery("SELECT * FROM tb_jobRecommended WHERE userId = ? AND readState = 0", { userId });
    // A query that could not be prepared counts as 0, the same as no unread rows.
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
    // The query has no ORDER BY and relies on rows coming in insertion order; reversed, the last
    // inserted job is first.
    std::reverse(list.begin(), list.end());
    return list;
}

std::shared_ptr<JobRecommended> JobRecommended::jobRecommendedFromResultSet(const DBResultSet& row)
{
    auto record = create();
    for (auto name : kPropertyNames) {
        // NULL columns leave their property unset, so a NULL survives being read and saved again.
        if (auto text = row.stringForColumn(name))
            record->setValueForKey(name, fnd::Value(std::move(*text)));
    }
    return record;
}

std::string JobRecommended::todayText(fnd::Date now)
{
    return fnd::DateFormatter("yyyy-MM-dd").stringFromDate(now);
}

std::string JobRecommended::expiryCutOff(fnd::Date now)
{
    // With now on 10 March the cut-off is 6 March: rows of the 5th go, those of the 6th to the
    // 10th stay.
    return todayText(fnd::Calendar::current().dateByAddingDays(now, -4));
}

int JobRecommended::saveRecommendedJobs(const std::string& userId, const fnd::Value& data, fnd::Date now)
{
    // Runs before the stored ids are collected, so an expired job that is offered again is
    // inserted anew with today's date. It also runs when the reply brings no jobs.
    deleteExpiredData(expiryCutOff(now));
    const auto* total = fnd::member(data, "total");
    const auto* jobList = fnd::member(data, "jobList");
    if (!total || fnd::intValue(*total) < 1 || !jobList || !jobList->is_array())
        return 0;
    std::set<std::string> known;
    for (const auto& stored : getJobRecommended(userId))
        if (!stored->jobId().is_null())
            known.insert(fnd::stringValue(stored->jobId()));
    auto today = todayText(now);
    auto dbo = sharedConnection();
    // One transaction for the batch: one write to disk instead of one per row.
    bool inTransaction = dbo && dbo->beginTransaction();
    int saved = 0;
    // Walks from the end because reading reverses: a reply A, B, C is inserted as C, B, A and
    // listed as A, B, C.
    for (auto item = jobList->rbegin(); item != jobList->rend(); ++item) {
        auto record = initWithDictionary(*item);
        // insert reports false for an id already in the set, whether stored earlier or met in this
        // reply. A stored job thus keeps its row and read state, and of two equal ids in one reply
        // the later item is saved. Jobs without an id skip the test and are inserted each time.
        if (!record->jobId().is_null() && !known.insert(fnd::stringValue(record->jobId())).second)
            continue;
        record->setUserId(userId);
        record->setInsertDate(today);
        saved += record->save() ? 1 : 0;
    }
    // If no transaction was begun, each insert has committed by itself and the count stands. A
    // failed commit undoes the whole batch, hence 0 whatever was counted.
    if (inTransaction && !dbo->commit()) {
        dbo->rollback();
        return 0;
    }
    return saved;
}
