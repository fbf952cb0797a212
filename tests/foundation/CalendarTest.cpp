/*
 * Checks calendar arithmetic between moments, counted in seconds since 1970, and dates as a clock
 * in some zone shows them. Most cases are written as text: at() parses it into a moment, the
 * calendar works on that, and text() formats the result for comparison. Both helpers default to a
 * fixed zone eight hours ahead of UTC, so results do not depend on the machine. The last fixture
 * switches the process to New York time to cover days of 23 hours and clock times that are skipped
 * or repeated.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

const fnd::TimeZone beijing = fnd::TimeZone::fromOffset(8 * 3600);

// An ASSERT cannot be used in a function that returns a value, so text that does not parse is
// reported with EXPECT and a default Date is handed back.
fnd::Date at(const char* text, const fnd::TimeZone& zone = beijing)
{
    fnd::DateFormatter reader("yyyy-MM-dd HH:mm:ss");
    reader.setTimeZone(zone);
    auto date = reader.dateFromString(text);
    EXPECT_TRUE(date) << text;
    return date.value_or(fnd::Date {});
}

// The zone must be the one the moment was read with, or the text shifts by the difference between
// the two.
std::string text(fnd::Date date, const fnd::TimeZone& zone = beijing, const char* pattern = "yyyy-MM-dd HH:mm:ss")
{
    fnd::DateFormatter writer(pattern);
    writer.setTimeZone(zone);
    return writer.stringFromDate(date);
}

TEST(CalendarTest, ComponentsOfAMomentInAZone)
{
    fnd::Calendar calendar(beijing);
    fnd::Date date { 1709355909 };
    // The seventh component is the weekday, 7 for Saturday. The same moment is 13:05:09 here and
    // 05:05:09 in UTC, eight hours apart.
    EXPECT_EQ(calendar.components(date), (fnd::DateComponents { 2024, 3, 2, 13, 5, 9, 7 }));
    EXPECT_EQ(fnd::Calendar(fnd::TimeZone::utc()).components(date), (fnd::DateComponents { 2024, 3, 2, 5, 5, 9, 7 }));
    EXPECT_EQ(calendar.dateFromComponents({ 2024, 3, 2, 13, 5, 9 }).secondsSince1970, 1709355909);
    // One second before 1970 belongs to the previous day. Dividing the seconds by 86400 and
    // rounding toward zero would put it on the first of January.
    EXPECT_EQ(fnd::Calendar(fnd::TimeZone::utc()).components({ -1 }), (fnd::DateComponents { 1969, 12, 31, 23, 59, 59, 4 }));
}

TEST(CalendarTest, WeekdaysRunFromSundayOneToSaturdaySeven)
{
    // The second and third moments are one second apart and fall on the same day in UTC, so the
    // step from 7 to 1 proves that the zone's midnight counts.
    const std::pair<const char*, int> cases[] = {
        { "1970-01-01 00:00:00", 5 }, { "2024-03-02 23:59:59", 7 }, { "2024-03-03 00:00:00", 1 },
        { "2000-02-29 12:00:00", 3 }, { "2023-12-31 08:00:00", 1 },
    };
    fnd::Calendar calendar(beijing);
    for (const auto& [when, weekday] : cases)
        EXPECT_EQ(calendar.weekday(at(when)), weekday) << when;
}

TEST(CalendarTest, DayArithmeticCrossesMonthAndYearEnds)
{
    // Leap days decide several rows: 2000 has a 29 February because it divides by 400, while 2100
    // does not, so there one day after the 28th is 1 March.
    const std::tuple<const char*, int, const char*> cases[] = {
        { "2024-03-02 13:05:00", -4, "2024-02-27 13:05:00" },
        { "2024-01-03 13:05:00", -4, "2023-12-30 13:05:00" },
        { "2023-03-01 00:00:00", -1, "2023-02-28 00:00:00" },
        { "2024-12-31 23:59:59", 1, "2025-01-01 23:59:59" },
        { "2000-02-28 10:00:00", 1, "2000-02-29 10:00:00" },
        { "2100-02-28 10:00:00", 1, "2100-03-01 10:00:00" },
        { "2024-03-02 00:00:00", 365, "2025-03-02 00:00:00" },
    };
    fnd::Calendar calendar(beijing);
    for (const auto& [from, days, expected] : cases)
        EXPECT_EQ(text(calendar.dateByAddingDays(at(from), days)), expected) << from << " " << days;
    // The fraction of a second survives the trip through whole days.
    EXPECT_EQ(calendar.dateByAddingDays({ 1709355909.25 }, 1).secondsSince1970, 1709355909.25 + 86400);
}

TEST(CalendarTest, MonthArithmeticKeepsTheDayWithinTheMonth)
{
    // A day the target month lacks becomes its last day: 31 January plus one month is 29 February
    // in 2024. Only the target month counts; going back 36 months from 31 March keeps the 31st,
    // although shorter months lie between.
    const std::tuple<const char*, int, const char*> cases[] = {
        { "2024-01-31 09:00:00", 1, "2024-02-29 09:00:00" },
        { "2024-02-29 09:00:00", 12, "2025-02-28 09:00:00" },
        { "2023-12-15 09:00:00", 1, "2024-01-15 09:00:00" },
        { "2024-01-15 09:00:00", -1, "2023-12-15 09:00:00" },
        { "2024-03-31 09:00:00", -36, "2021-03-31 09:00:00" },
    };
    fnd::Calendar calendar(beijing);
    for (const auto& [from, months, expected] : cases)
        EXPECT_EQ(text(calendar.dateByAddingMonths(at(from), months)), expected) << from << " " << months;
}

TEST(CalendarTest, ComponentsOutOfRangeRollOver)
{
    fnd::Calendar calendar(beijing);
    // Unlike adding months, building from components carries over and does not clamp: month 13 is
    // January of the next year, day 0 the last day of the month before, and minute -1 reaches back
    // into the previous day.
    EXPECT_EQ(text(calendar.dateFromComponents({ 2023, 13, 1 })), "2024-01-01 00:00:00");
    EXPECT_EQ(text(calendar.dateFromComponents({ 2024, 3, 0 })), "2024-02-29 00:00:00");
    EXPECT_EQ(text(calendar.dateFromComponents({ 2024, 1, 1, 0, -1 })), "2023-12-31 23:59:00");
    EXPECT_EQ(text(calendar.dateFromComponents({ 2024, 0, 1 })), "2023-12-01 00:00:00");
}

TEST(CalendarTest, StartOfDayAndSameDayFollowTheZone)
{
    fnd::Calendar calendar(beijing);
    fnd::Date date = at("2024-03-02 13:05:09");
    // Midnight in the calendar's zone is 16:00 UTC of the day before, so rounding down to a UTC
    // day would give another number.
    EXPECT_EQ(calendar.startOfDay(date).secondsSince1970, 1709308800);
    EXPECT_TRUE(calendar.isDateInSameDay(date, at("2024-03-02 00:00:00")));
    EXPECT_FALSE(calendar.isDateInSameDay(date, at("2024-03-01 23:59:59")));
    // 07:00 in Beijing is still the day before in UTC.
    EXPECT_FALSE(fnd::Calendar(fnd::TimeZone::utc()).isDateInSameDay(at("2024-03-02 07:00:00"), date));
}

TEST(CalendarTest, MonthLengthsAndLeapYears)
{
    EXPECT_EQ(fnd::Calendar::daysInMonth(2024, 2), 29);
    EXPECT_EQ(fnd::Calendar::daysInMonth(2023, 2), 28);
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is.
    EXPECT_EQ(fnd::Calendar::daysInMonth(1900, 2), 28);
    EXPECT_EQ(fnd::Calendar::daysInMonth(2000, 2), 29);
    EXPECT_EQ(fnd::Calendar::daysInMonth(2024, 4), 30);
    // A month outside the year gives 0 and does not roll over, so callers must check before they
    // use the length.
    EXPECT_EQ(fnd::Calendar::daysInMonth(2024, 13), 0);
}

TEST(TimeZoneTest, FixedZonesAreNamedByTheirOffset)
{
    EXPECT_EQ(fnd::TimeZone::fromOffset(8 * 3600).name(), "GMT+0800");
    // Minus 12600 seconds is written as hours and minutes, 03 and 30, with the sign in front. An
    // offset of zero has no digits at all.
    EXPECT_EQ(fnd::TimeZone::fromOffset(-(3 * 3600 + 1800)).name(), "GMT-0330");
    EXPECT_EQ(fnd::TimeZone::fromOffset(0).name(), "GMT");
    EXPECT_EQ(fnd::TimeZone::utc().secondsFromGMT({ 1709355909 }), 0);
    EXPECT_EQ(fnd::TimeZone::fromOffset(-3600).secondsFromGMT({ 0 }), -3600);
}

// The local zone follows the process's rules, summer time included.
class LocalTimeZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/share/zoneinfo/America/New_York"))
            GTEST_SKIP() << "no time zone data";
        // The text is copied because a later setenv may invalidate the pointer getenv returned.
        // tzset then makes the C library take up the new zone.
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        ::setenv("TZ", "America/New_York", 1);
        ::tzset();
    }

    void TearDown() override
    {
        // An empty saved_ removes the variable, which is not the same as setting it to empty text.
        // The closing tzset keeps New York's rules from leaking into later tests.
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::optional<std::string> saved_;
};

TEST_F(LocalTimeZoneTest, OffsetsAndDayArithmeticFollowSummerTime)
{
    auto local = fnd::TimeZone::local();
    fnd::Date winter = at("2024-03-09 12:00:00", local);
    EXPECT_EQ(local.secondsFromGMT(winter), -5 * 3600);
    // Adding a day keeps the clock time, noon to noon. The clocks go forward in between, so the
    // two moments are 23 hours apart and not 24.
    fnd::Date summer = fnd::Calendar(local).dateByAddingDays(winter, 1);
    EXPECT_EQ(local.secondsFromGMT(summer), -4 * 3600);
    EXPECT_EQ(text(summer, local), "2024-03-10 12:00:00");
    EXPECT_EQ(summer.timeIntervalSince(winter), 23 * 3600);

    // 02:30 does not exist on the morning of the change; 01:30 in November happens twice.
    EXPECT_EQ(text(at("2024-03-10 02:30:00", local), local), "2024-03-10 03:30:00");
    // The first of the two is chosen, still on summer time with an offset of -4 hours.
    fnd::Date repeated = at("2024-11-03 01:30:00", local);
    EXPECT_EQ(local.secondsFromGMT(repeated), -4 * 3600);
    // Midnight lies before the change and so has the offset of -5 hours, 05:00 UTC. Taking 18
    // hours off the given moment would land at 23:00 on the previous day.
    EXPECT_EQ(fnd::Calendar(local).startOfDay(at("2024-03-10 18:00:00", local)).secondsSince1970, 1710046800);
}

} // namespace
