/*
 * Reads job lists out of reply values and checks the texts, numbers and distances that the jobs
 * give back. Values of mixed types, missing members and items that are no objects go through
 * read(), then several pages are joined with append() and the result is moved. The jobs refer to
 * texts held by their list, so these have to outlive the reply they came from.
 */
#include "model/NearbyJobList.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string member(const NearbyJob& job, NearbyJob::Member which)
{
    return std::string(job.text(which));
}

} // namespace

TEST(NearbyJobList, MembersReadAsTheirTextsWhateverTheirType)
{
    const fnd::Value data = { { "jobList",
                                { { { "jobId", 880100 }, { "jobName", "店员" }, { "entName", nullptr }, { "address", true },
                                    { "minSalary", 3000.5 }, { "maxSalary", " 4500元" }, { "type", "2" }, { "distance", "0.37" },
                                    { "jobId", "second" }, { "other", "x" } },
                                  "no object",
                                  fnd::Value::object() } } };
    const auto jobs = NearbyJobList::read(data, 10);
    ASSERT_EQ(jobs.size(), 3u);
    const NearbyJob& job = jobs[0];
    EXPECT_EQ(job.jobId(), "880100") << "an object's first member of a name is read";
    EXPECT_EQ(job.jobName(), "店员");
    EXPECT_EQ(job.entName(), "") << "null";
    EXPECT_EQ(job.address(), "1");
    EXPECT_EQ(job.updateTime(), "") << "missing";
    EXPECT_EQ(job.minSalary(), "3000.5");
    // The fraction is cut off. Below, the number in " 4500元" is found past the leading space and
    // ends at the first character that is no digit.
    EXPECT_EQ(job.minSalaryNumber(), 3000);
    EXPECT_EQ(job.maxSalaryNumber(), 4500);
    EXPECT_EQ(job.typeNumber(), 2);
    // Distances come in kilometres: below one they are shown in metres, so 0.37 gives 370.
    EXPECT_EQ(job.distance(), "370米");
    // The text and the empty object each still take a place in the list, as jobs without any
    // values.
    for (std::size_t i : { 1u, 2u }) {
        // Stops before Distance, whose accessor formats a missing value as "0米" and is checked on
        // its own.
        for (int which = 0; which < NearbyJob::Distance; ++which)
            EXPECT_EQ(member(jobs[i], NearbyJob::Member(which)), "") << i << ' ' << which;
        EXPECT_EQ(jobs[i].distance(), "0米");
        EXPECT_EQ(jobs[i].typeNumber(), 0);
    }
    EXPECT_TRUE(NearbyJobList::read(data, 0).empty());
    EXPECT_TRUE(NearbyJobList::read({ { "jobList", { { "jobId", "1" } } } }, 10).empty()) << "an object is no list";
}

// Pages are read into blocks of their own and appended, as the screen pages; the texts of every
// page stay where their jobs point, also past a block's first size and when a list is moved.
TEST(NearbyJobList, AppendedPagesKeepTheirTexts)
{
    const std::string longName(300000, 'n');
    NearbyJobList shown;
    for (int page = 0; page < 3; ++page) {
        fnd::Value list = fnd::Value::array();
        for (int i = 0; i < 20; ++i)
            list.push_back({ { "jobId", std::to_string(page * 20 + i) }, { "jobName", i == 7 ? longName : "文员" },
                             { "distance", 2.5 } });
        fnd::Value reply = { { "jobList", std::move(list) } };
        // The reply is moved in and gone after this pass, so the texts compared below can only
        // come from the list itself.
        shown.append(NearbyJobList::read(std::move(reply), 20));
    }
    NearbyJobList moved = std::move(shown);
    ASSERT_EQ(moved.size(), 60u);
    for (std::size_t i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(moved[i].jobId(), std::to_string(i));
        EXPECT_EQ(moved[i].jobName(), i % 20 == 7 ? longName : "文员");
        EXPECT_EQ(moved[i].distance(), "2千米");
    }
    moved.clear();
    EXPECT_TRUE(moved.empty());
}
