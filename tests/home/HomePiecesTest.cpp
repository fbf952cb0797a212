/*
 * Checks how decoded replies become home screen rows, and how counts, names and user data become
 * row heights, colours and carousel positions, without building a screen. The reply cases hand
 * JSON values built in place to the HomeReplies readers, while the layout cases pass plain numbers
 * or a filled Counts to HomeLayout. Each test builds its own data, and the tables of cases list
 * input beside expected result.
 */
#include "home/HomeLayout.h"
#include "home/HomeReplies.h"
#include "model/CareerTalk.h"
#include "model/NearbyJobList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// The range is chosen on the unrounded number: below 1 gives metres, from 1 up to 2 gives two
// decimals, and from 2 on the fraction is cut. So 1.999 still prints as 2.00, while 2.9 prints as
// 2. Null, text that is no number and the huge 1e300 all come out as 0 metres.
TEST(HomeDistance, KilometresBecomeMetresOrKilometresByRange)
{
    const struct {
        fnd::Value distance;
        const char* text;
    } cases[] = {
        { 0.5, "500米" },       { 0.0004, "0米" },       { 1, "1.00千米" },     { 1.999, "2.00千米" },
        { 2.9, "2千米" },       { 12, "12千米" },        { "0.25", "250米" },   { nullptr, "0米" },
        { "远", "0米" },        { 5e9, "1000000000千米" }, { 1e300, "0米" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::jsonText(c.distance));
        EXPECT_EQ(HomeReplies::distanceText(c.distance), c.text);
    }
}

TEST(HomeReplies, ListsKeepTheirFirstFiveAndAMissingListIsEmpty)
{
    fnd::Value jobs = fnd::Value::array();
    for (int i = 0; i < 20; ++i)
        jobs.push_back({ { "jobId", std::to_string(i) }, { "jobName", "店员" }, { "distance", 0.5 + i }, { "type", 2 } });
    // With no limit passed, five rows are read. The second job has distance 0.5 + 1, hence 1.50
    // kilometres, and the numeric type 2 is read as text.
    auto nearby = HomeReplies::nearbyJobs({ { "jobList", jobs } });
    ASSERT_EQ(nearby.size(), 5u);
    EXPECT_EQ(nearby[0].jobId(), "0");
    EXPECT_EQ(nearby[4].jobId(), "4");
    EXPECT_EQ(nearby[1].distance(), "1.50千米");
    EXPECT_EQ(nearby[0].type(), "2");

    EXPECT_EQ(HomeReplies::highPayJobs({ { "jobList", jobs } }).size(), 5u);
    EXPECT_TRUE(HomeReplies::highPayJobs(fnd::Value::object()).empty());
    // A member of the wrong kind, here text in place of an array, counts as an empty list.
    EXPECT_TRUE(HomeReplies::nearbyJobs({ { "jobList", "none" } }).empty());
    EXPECT_TRUE(HomeReplies::banners(nullptr).empty());

    fnd::Value talks = fnd::Value::array();
    for (int i = 0; i < 3; ++i)
        talks.push_back({ { "id", 100 + i }, { "name", "宣讲会" }, { "cityname", nullptr },
                          { "starttime", "2024-03-10 14:30:00" }, { "universityname", "重庆大学" } });
    auto seminars = HomeReplies::careerTalks({ { "campustalks", talks } });
    ASSERT_EQ(seminars.size(), 3u);
    EXPECT_EQ(seminars[2]->careerTalkId(), "102");
    // The seconds are dropped from the start time, and a null city stays absent instead of
    // becoming empty text.
    EXPECT_EQ(seminars[0]->startTime(), "2024-03-10 14:30");
    EXPECT_FALSE(seminars[0]->cityName());
}

// Reading from a const reply must leave it whole, while reading from a moved one may take the jobs
// out. Both ways have to yield the same rows, so every member of each row is compared.
TEST(HomeReplies, AHandedOverReplyGivesTheRowsOfAKeptOne)
{
    fnd::Value jobs = fnd::Value::array();
    for (int i = 0; i < 8; ++i)
        jobs.push_back({ { "jobId", std::to_string(880100 + i) }, { "jobName", "前端开发实习生" }, { "entName", nullptr },
                         { "address", "北京市海淀区知春路甲48号" }, { "minSalary", 3000 + i }, { "type", "3" },
                         { "distance", "0.25" } });
    fnd::Value reply = { { "jobList", jobs } };
    const fnd::Value kept = reply;
    const auto fromKept = HomeReplies::nearbyJobs(kept, 6);
    EXPECT_EQ(kept, reply);
    // The move is only a cast; the reader decides what it takes. That is why reply can still be
    // examined below, where 8 jobs less the limit of 6 leave the last two.
    const auto handedOver = HomeReplies::nearbyJobs(std::move(reply), 6);

    ASSERT_EQ(fromKept.size(), 6u);
    ASSERT_EQ(handedOver.size(), 6u);
    for (std::size_t i = 0; i < fromKept.size(); ++i)
        for (int member = 0; member < NearbyJob::MemberCount; ++member)
            EXPECT_EQ(handedOver[i].text(NearbyJob::Member(member)), fromKept[i].text(NearbyJob::Member(member))) << i << ' ' << member;
    EXPECT_EQ(handedOver[5].jobId(), "880105");
    EXPECT_EQ(handedOver[5].jobName(), "前端开发实习生");
    EXPECT_EQ(handedOver[5].minSalary(), "3005");
    EXPECT_EQ(handedOver[5].minSalaryNumber(), 3005);
    EXPECT_EQ(handedOver[5].distance(), "250米");
    EXPECT_EQ(handedOver[5].entName(), "");
    // The jobs read are taken out of the reply; those past the limit stay as they were.
    EXPECT_EQ(reply["jobList"], fnd::Value({ kept["jobList"][6], kept["jobList"][7] }));
}

// A path is joined to the root with a single slash, although both sides bring one. An address
// starting with two slashes would name another host, so it yields no address, as does a file
// address.
TEST(HomeReplies, BannerPicturesAreWebAddressesOrPathsOnTheWebRoot)
{
    const struct {
        const char* img;
        const char* address;
    } cases[] = {
        { "https://img.example.com/a.png", "https://img.example.com/a.png" },
        { "/images/banner-1.png", "http://127.0.0.1:8080/images/banner-1.png" },
        { "//elsewhere.example.com/a.png", "" },
        { "file:///etc/passwd", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeReplies::pictureAddress(c.img, "http://127.0.0.1:8080/"), c.address) << c.img;
}

TEST(HomeLayout, SectionsShowHeadAndAtMostTheirEntries)
{
    HomeLayout::Counts counts;
    counts.recommendedJobs = 5;
    counts.careerTalks = 0;
    counts.nearbyJobs = 3;
    // The first section has four rows whatever the lists hold. The others add a head to their
    // entries, 5 + 1 and 3 + 1, but an empty list drops the head too and gives 0.
    EXPECT_EQ(HomeLayout::rowsInSection(counts, 0), 4);
    EXPECT_EQ(HomeLayout::rowsInSection(counts, 1), 6);
    EXPECT_EQ(HomeLayout::rowsInSection(counts, 2), 0);
    EXPECT_EQ(HomeLayout::rowsInSection(counts, 3), 4);

    // The banner row keeps its place without banners and merely collapses to height 0.
    EXPECT_EQ(HomeLayout::heightForRow(counts, 0, 3), 0);
    counts.banners = 2;
    EXPECT_EQ(HomeLayout::heightForRow(counts, 0, 3), 160);
    EXPECT_EQ(HomeLayout::heightForRow(counts, 0, 2), 114);
    counts.gridEntries = 9;
    counts.gridExpanded = true;
    EXPECT_EQ(HomeLayout::heightForRow(counts, 0, 2), 270);
    EXPECT_EQ(HomeLayout::heightForRow(counts, 2, 0), 40);
    EXPECT_EQ(HomeLayout::heightForRow(counts, 2, 1), 54);
    EXPECT_EQ(HomeLayout::heightForRow(counts, 3, 2), 75);
}

TEST(HomeLayout, SearchRowTakesTheSkinColourAndTheFirstForAnythingElse)
{
    const struct {
        fnd::Value skin;
        bool signedIn;
        int red, green, blue;
    } cases[] = {
        { "4", true, 113, 176, 205 }, { "2", true, 0, 195, 195 }, { "4", false, 49, 57, 70 },
        { "", true, 49, 57, 70 },     { "9", true, 49, 57, 70 },  { nullptr, true, 49, 57, 70 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::jsonText(c.skin));
        fnd::Value user = { { "userId", "7" } };
        // A null case leaves the skin member out altogether, so it covers a user who has no skin
        // stored.
        if (!c.skin.is_null())
            user["skin"] = c.skin;
        EXPECT_EQ(HomeLayout::searchRowColor(user, c.signedIn), gfx::Color::fromRgb255(c.red, c.green, c.blue));
    }
}

// The mark sits at the sum of both arguments plus 3: 10 + 100 + 3 is 113. For 200 the sum would be
// 213, so the cap of 195 applies.
TEST(HomeLayout, TypeMarkFollowsTheNameButStopsAt195)
{
    EXPECT_EQ(HomeLayout::tagMarkX(10, 200), 195);
    EXPECT_EQ(HomeLayout::tagMarkX(10, 100), 113);
    EXPECT_EQ(HomeLayout::tagMarkX(10, 172), 185);
}

TEST(HomeLayout, CarouselStepsAPageAndWrapsAfterTheLast)
{
    double offset = 0;
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i) {
        offset = *HomeLayout::nextCarouselOffset(offset, 320, 3);
        seen.push_back(offset);
    }
    EXPECT_EQ(seen, (std::vector<double> { 320, 640, 0, 320 }));
    // An offset already beyond the last page, 640 for three pages of 320, also goes back to 0.
    // With no pages there is no next offset at all.
    EXPECT_EQ(HomeLayout::nextCarouselOffset(960, 320, 3), 0);
    EXPECT_FALSE(HomeLayout::nextCarouselOffset(0, 320, 0));
}

TEST(HomeLayout, BadgeShowsPositiveTotalsOnly)
{
    EXPECT_EQ(HomeLayout::badgeValue(5), "5");
    EXPECT_FALSE(HomeLayout::badgeValue(0));
    EXPECT_FALSE(HomeLayout::badgeValue(-1));
}

} // namespace
