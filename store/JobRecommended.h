#pragma once

#include "model/WXRecord.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class DBConnection;
class DBResultSet;

// A recommended job, which is also one row of tb_jobRecommended: fifteen texts, each of which
// may be nil (stored as NULL, as is a JSON null). readState "0" is unread, anything else read.
// Rows have no key: the same job saved twice is two rows, and the row operations act on every
// row of the record's user and job.
//
// Threads: those of DBUtils (the main thread). A record uses the shared connection it took
// when it was made; the class operations use the one DBUtils holds now.
#define JOB_RECOMMENDED_PROPERTIES(P) \
    P(userId, UserId)                 \
    P(jobId, JobId)                   \
    P(entName, EntName)               \
    P(jobName, JobName)               \
    P(location, Location)             \
    P(jobType, JobType)               \
    P(readState, ReadState)           \
    P(publishTime, PublishTime)       \
    P(percent, Percent)               \
    P(istutor, Istutor)               \
    P(regionCode, RegionCode)         \
    P(regionName, RegionName)         \
    P(insertDate, InsertDate)         \
    P(minSalary, MinSalary)           \
    P(maxSalary, MaxSalary)

class JobRecommended final : public WXRecord<JobRecommended> {
public:
    WX_RECORD(JobRecommended, JOB_RECOMMENDED_PROPERTIES);

    // An empty record on the shared connection (create() makes one).
    explicit JobRecommended(Token);

    // A record of a "/job/jobReco" item: its thirteen job members as texts (a number gives its
    // decimal text, a missing or null member nil); userId and insertDate are left to the
    // caller. Any thread.
    static std::shared_ptr<JobRecommended> initWithDictionary(const fnd::Value& item);

    // Each returns whether its statement succeeded.
    bool save() const;
    bool updateReadState() const;
    // Removes every row of this record's user and job.
    bool singleDelete() const;

    // Deletes the rows of every user stored before the day `cutOff` ("yyyy-MM-dd").
    static bool deleteExpiredData(const std::string& cutOff);
    // The user's rows whose readState is "0" (NULL and "1" do not count); 0 on failure.
    static int getReadStateNum(const std::string& userId);
    // The user's rows, the last stored first; empty on failure, never nothing.
    static std::vector<std::shared_ptr<JobRecommended>> getJobRecommended(const std::string& userId);
    // A record of the result's current row, every column read as text by name.
    static std::shared_ptr<JobRecommended> jobRecommendedFromResultSet(const DBResultSet& row);

    // `now` as "yyyy-MM-dd" in the device's calendar and time zone.
    static std::string todayText(fnd::Date now);
    // The day four calendar days before `now`: rows stored before it have expired.
    static std::string expiryCutOff(fnd::Date now);
    // What a screen does with a "/job/jobReco" reply's data for `userId`: deletes the expired
    // rows, then, when "total" is 1 or more, saves the items of "jobList" from the last to the
    // first as rows of the day of `now`. A job already stored for the user is skipped, so its row
    // keeps its read state and is neither listed nor counted twice. Returns the rows saved.
    static int saveRecommendedJobs(const std::string& userId, const fnd::Value& data, fnd::Date now);

    const std::shared_ptr<DBConnection>& dbo() const { return dbo_; }

private:
    std::shared_ptr<DBConnection> dbo_;
};

#undef JOB_RECOMMENDED_PROPERTIES
