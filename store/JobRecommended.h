#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DBConnection;
class DBResultSet;

#define JOB_RECOMMENDED_COLUMNS(C)                                                                 \
    C(userId, UserId) C(jobId, JobId) C(entName, EntName) C(jobName, JobName) C(location, Location) \
    C(jobType, JobType) C(readState, ReadState) C(publishTime, PublishTime) C(percent, Percent)     \
    C(istutor, Istutor) C(regionCode, RegionCode) C(regionName, RegionName)                         \
    C(insertDate, InsertDate) C(minSalary, MinSalary) C(maxSalary, MaxSalary)

// A recommended job, which is also one row of tb_jobRecommended: fifteen texts, each of which
// may be nil (stored as NULL). readState "0" is unread, anything else read. Rows have no key:
// the same job saved twice is two rows, and the row operations act on every row of the
// record's user and job.
//
// Threads: those of DBUtils (the main thread). A record uses the shared connection it took
// when it was made; the class operations use the one DBUtils holds now.
class JobRecommended {
public:
    enum class Column : std::size_t {
#define JOB_RECOMMENDED_ENUM(name, Name) name,
        JOB_RECOMMENDED_COLUMNS(JOB_RECOMMENDED_ENUM)
#undef JOB_RECOMMENDED_ENUM
    };
    static constexpr std::size_t kColumnCount = 15;
    static constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
#define JOB_RECOMMENDED_NAME(name, Name) #name,
        JOB_RECOMMENDED_COLUMNS(JOB_RECOMMENDED_NAME)
#undef JOB_RECOMMENDED_NAME
    };

    // An empty record on the shared connection.
    static std::shared_ptr<JobRecommended> create();
    // A record of a "/job/jobReco" item: its thirteen job members (a missing or null member
    // gives nil, a number its decimal text); userId and insertDate are left to the caller.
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
    // A record of the result's current row, every column read by name.
    static std::shared_ptr<JobRecommended> jobRecommendedFromResultSet(const DBResultSet& row);

    // `now` as "yyyy-MM-dd" in the device's calendar and time zone.
    static std::string todayText(fnd::Date now);
    // The day four calendar days before `now`: rows stored before it have expired.
    static std::string expiryCutOff(fnd::Date now);
    // What a screen does with a "/job/jobReco" reply's data for `userId`: deletes the expired
    // rows, then, when "total" is 1 or more, saves the items of "jobList" from the last to the
    // first as rows of the day of `now`. Returns the rows saved.
    static int saveRecommendedJobs(const std::string& userId, const fnd::Value& data, fnd::Date now);

#define JOB_RECOMMENDED_ACCESSORS(name, Name)                                                              \
    const std::optional<std::string>& name() const { return values_[static_cast<std::size_t>(Column::name)]; } \
    void set##Name(std::optional<std::string> value) { values_[static_cast<std::size_t>(Column::name)] = std::move(value); }
    JOB_RECOMMENDED_COLUMNS(JOB_RECOMMENDED_ACCESSORS)
#undef JOB_RECOMMENDED_ACCESSORS

    const std::optional<std::string>& value(Column column) const { return values_[static_cast<std::size_t>(column)]; }
    void setValue(Column column, std::optional<std::string> value)
    {
        values_[static_cast<std::size_t>(column)] = std::move(value);
    }
    const std::shared_ptr<DBConnection>& dbo() const { return dbo_; }

    explicit JobRecommended(std::shared_ptr<DBConnection> dbo);

private:
    std::array<std::optional<std::string>, kColumnCount> values_;
    std::shared_ptr<DBConnection> dbo_;
};
