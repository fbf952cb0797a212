/*
 * Checks that date patterns turn moments into text and text back into moments, down to what
 * happens with bad text, far years and changes of offset. Many cases fix zone and locale on the
 * formatter through one helper, so that their expected texts do not hang on the machine. Others
 * leave both unset and change the process environment instead, comparing a fresh formatter with
 * the kept one for the same pattern. That environment is shared by the whole process, so a
 * variable is set before the formatters are asked and put back when its scope ends.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

// 2024-03-02 13:05:09 in UTC+8, a Saturday.
constexpr double afternoon = 1709355909;

// The offset is in seconds east of UTC. Setting zone and locale here overrides the device's, so TZ
// and LANG cannot change a result.
fnd::DateFormatter formatter(std::string_view pattern, const char* locale = "zh_CN", int offset = 8 * 3600)
{
    fnd::DateFormatter made(pattern);
    made.setTimeZone(fnd::TimeZone::fromOffset(offset));
    made.setLocale(fnd::Locale(locale));
    return made;
}

// Both texts are for the same moment at UTC+8. They differ just where the pattern writes a name,
// such as a weekday, a month or the half of the day.
struct FormatCase {
    const char* pattern;
    const char* chinese;
    const char* english;
};

// The number of letters picks the form: E gives Sat, EEEE Saturday and EEEEE S, while MMM gives
// Mar and MMMM March. Text within single quotes is copied as it stands, and a doubled quote inside
// it writes one apostrophe, so 'o''clock' becomes o'clock.
TEST(DateFormatterTest, WritesTheClientsPatternsInBothLocales)
{
    const FormatCase cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2024-03-02 13:05:09", "2024-03-02 13:05:09" },
        { "yyyy-MM-dd HH", "2024-03-02 13", "2024-03-02 13" },
        { "yyyy-MM-dd HH:mm", "2024-03-02 13:05", "2024-03-02 13:05" },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 01:05 下午", "2024-03-02 01:05 PM" },
        { "yyyy-M-d EEEE", "2024-3-2 星期六", "2024-3-2 Saturday" },
        { "yyyy年MM月", "2024年03月", "2024年03月" },
        { "yyyy年", "2024年", "2024年" },
        { "yyyy-MM", "2024-03", "2024-03" },
        { "HH:mm", "13:05", "13:05" },
        { "MM-dd", "03-02", "03-02" },
        { "EEEE", "星期六", "Saturday" },
        { "E EEEEE", "周六 六", "Sat S" },
        { "yy/MMM/MMMM", "24/3月/三月", "24/Mar/March" },
        { "yyyyMMddHHmmss", "20240302130509", "20240302130509" },
        { "'at' h 'o''clock' a", "at 1 o'clock 下午", "at 1 o'clock PM" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter(c.pattern, "zh_CN").stringFromDate({ afternoon }), c.chinese) << c.pattern;
        EXPECT_EQ(formatter(c.pattern, "en_US").stringFromDate({ afternoon }), c.english) << c.pattern;
    }
}

// The moment is 05:05 UTC, so ten hours behind falls on the day before, at 19:05, and an offset of
// five and a half hours gives 10:35. Hour 0 is written as 12 by hh.
TEST(DateFormatterTest, TheTimeZoneDecidesTheWallTime)
{
    EXPECT_EQ(formatter("yyyy-MM-dd HH:mm", "zh_CN", 0).stringFromDate({ afternoon }), "2024-03-02 05:05");
    EXPECT_EQ(formatter("yyyy-MM-dd HH:mm", "zh_CN", -10 * 3600).stringFromDate({ afternoon }), "2024-03-01 19:05");
    EXPECT_EQ(formatter("HH:mm", "zh_CN", 5 * 3600 + 1800).stringFromDate({ afternoon }), "10:35");
    EXPECT_EQ(formatter("yyyy-MM-dd HH:mm:ss", "zh_CN", 0).stringFromDate({ 0 }), "1970-01-01 00:00:00");
    EXPECT_EQ(formatter("yyyy-MM-dd hh a", "en_US", 0).stringFromDate({ 0 }), "1970-01-01 12 AM");
}

struct ParseCase {
    const char* pattern;
    const char* text;
    // Compared exactly: every moment here is a whole number of seconds, which a double holds
    // without rounding.
    double expected; // seconds since 1970, for a zone of UTC+8
};

// Fields missing from the pattern start at their lowest value, counted from 1970: 2012年 is 1
// January 2012 at midnight, and 08:00 alone is 1970-01-01 08:00 at UTC+8, which is 0. On the
// 12-hour clock, 12:05 下午 stays 12:05 and 12:05 上午 becomes 00:05, thirteen hours before 13:05.
// Fields with no separator between them are split by their width, yet 3 is accepted for MM where a
// separator ends it.
TEST(DateFormatterTest, ReadsTextsBackToTheMoment)
{
    const ParseCase cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2024-03-02 13:05:09", afternoon },
        { "yyyy-MM-dd HH:mm", "2024-03-02 13:05", afternoon - 9 },
        { "yyyy-MM-dd", "2024-03-02", afternoon - 13 * 3600 - 5 * 60 - 9 },
        { "yyyy-MM-dd", "2024-3-2", afternoon - 13 * 3600 - 5 * 60 - 9 },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 01:05 下午", afternoon - 9 },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 12:05 下午", afternoon - 9 - 3600 },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 12:05 上午", afternoon - 9 - 13 * 3600 },
        { "yyyy-M-d EEEE", "2024-3-2 星期六", afternoon - 13 * 3600 - 5 * 60 - 9 },
        { "yyyy年MM月", "2024年03月", 1709222400 },
        { "yyyy年", "2012年", 1325347200 },
        { "yyyyMMddHHmmss", "20240302130509", afternoon },
        { "HH:mm", "08:00", 0 },
    };
    for (const auto& c : cases) {
        auto date = formatter(c.pattern).dateFromString(c.text);
        ASSERT_TRUE(date) << c.pattern << " / " << c.text;
        EXPECT_EQ(date->secondsSince1970, c.expected) << c.pattern << " / " << c.text;
    }
    // English names are matched whatever their case, and the month may be given twice, as 03 and
    // as mar, when both agree.
    auto english = formatter("yyyy-MM-dd hh:mm a EEE MMM", "en_US").dateFromString("2024-03-02 01:05 pm sat mar");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->secondsSince1970, afternoon - 9);
}

// A text must match to its last character, so one trailing space is enough to refuse it. Values
// are held to their ranges and to the calendar: 2023 has no 29 February, HH stops at 23 and hh at
// 12. Names must belong to the formatter's locale, so PM fails in Chinese, and a weekday must fit
// the date: 2 March 2024 is a Saturday, not 星期五.
TEST(DateFormatterTest, ATextThatDoesNotMatchGivesNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2024-03-02" },
        { "yyyy-MM-dd HH:mm:ss", "2024-03-02 13:05:09 " },
        { "yyyy-MM-dd HH:mm:ss", "2024/03/02 13:05:09" },
        { "yyyy-MM-dd HH:mm:ss", "" },
        { "yyyy-MM-dd", "2024-02-30" },
        { "yyyy-MM-dd", "2023-02-29" },
        { "yyyy-MM-dd", "2024-13-01" },
        { "yyyy-MM-dd", "2024-00-10" },
        { "yyyy-MM-dd HH:mm", "2024-03-02 24:00" },
        { "yyyy-MM-dd HH:mm", "2024-03-02 13:60" },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 13:05 下午" },
        { "yyyy-MM-dd hh:mm aaa", "2024-03-02 01:05 PM" },
        { "yyyy-M-d EEEE", "2024-3-2 星期五" },
        { "yyyy年", "2012" },
        { "yyyy年", "abcd年" },
        { "yyyyMMdd", "202403" },
        { "yyyyMMdd", "2024-03-02" },
        { "yyyy-MM-dd", "-2024-03-02" },
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_FALSE(formatter(pattern).dateFromString(text)) << pattern << " / " << text;
}

// The clock is set to 2024 first, because the century chosen depends on the current year. 43
// becomes 2043, 19 years ahead, but 45 would be 21 years ahead and so becomes 1945. A year written
// with four digits is taken as it is, even by yy.
TEST(DateFormatterTest, TwoDigitYearsLieNearNow)
{
    testing_support::virtualClock()->setNow(afternoon);
    auto reader = formatter("yy-MM-dd");
    EXPECT_EQ(formatter("yyyy").stringFromDate(*reader.dateFromString("43-01-01")), "2043");
    EXPECT_EQ(formatter("yyyy").stringFromDate(*reader.dateFromString("45-01-01")), "1945");
    EXPECT_EQ(formatter("yyyy").stringFromDate(*reader.dateFromString("1999-01-01")), "1999");
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // C library keeps its own zone data, so tzset is called to make it read TZ again.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
        ::tzset();
    }
    // A variable that was not set is removed again rather than left empty. With several objects in
    // one scope, the last one made is undone first.
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
        ::tzset();
    }

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object;
    // string literals do.
    const char* name_;
    // Empty when the variable was not set, which differs from one set to an empty string.
    std::optional<std::string> old_;
};

// The same patterns are asked for under six pairs of zone and language, so a kept formatter that
// held on to an earlier zone or locale would differ from the fresh one.
TEST(DateFormatterTest, ASharedFormatterWritesAndReadsAsAFreshOne)
{
    const char* patterns[] = { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy年MM月", "yyyy-M-d EEEE hh a", "MMM" };
    // Summer time in one zone, none in the others; the moment lies in it.
    for (const char* zone : { "Asia/Shanghai", "America/New_York", "UTC" }) {
        const ScopedVariable tz("TZ", zone);
        for (const char* language : { "zh_CN.UTF-8", "en_US.UTF-8" }) {
            const ScopedVariable lang("LANG", language);
            for (const char* pattern : patterns) {
                SCOPED_TRACE(std::string(zone) + " " + language + " " + pattern);
                const fnd::DateFormatter fresh(pattern);
                const auto& shared = fnd::DateFormatter::shared(pattern);
                EXPECT_EQ(shared.locale(), fresh.locale());
                const auto text = fresh.stringFromDate({ 1720000000 });
                EXPECT_EQ(shared.stringFromDate({ 1720000000 }), text);
                const auto read = shared.dateFromString(text);
                // Compared with the fresh reading and not with 1720000000, since most of these
                // patterns drop part of the moment: yyyy年MM月 keeps no day.
                const auto readFresh = fresh.dateFromString(text);
                ASSERT_EQ(read.has_value(), readFresh.has_value());
                if (read) {
                    EXPECT_EQ(read->secondsSince1970, readFresh->secondsSince1970);
                }
                // Asking again for the same pattern must return the same object, not an equal one.
                EXPECT_EQ(&fnd::DateFormatter::shared(pattern), &shared);
            }
        }
    }
}

// Local time either side of a change of offset, in zones taken in turn on one thread, as the tz
// database gives it: the shared and a fresh formatter must both follow each zone to the second.
TEST(DateFormatterTest, LocalTimeAroundAChangeOfOffsetFollowsEachZone)
{
    // Six rows form pairs one second apart, the last second before a change and the first after
    // it. In New York, 01:59:59 is followed by 03:00:00 in March and by 01:00:00 in November. The
    // last two rows give one moment in two zones.
    const struct {
        const char* zone;
        double moment;
        const char* text;
        const char* chinese;
        const char* english;
        // For 1730613600 this is 3600 less, 1730610000, when the clock first showed 01:00:00.
        double readBack; // the earlier moment where a wall time repeats
    } cases[] = {
        { "America/New_York", 1710053999, "2024-03-10 01:59:59", "星期日 上午", "Sunday AM", 1710053999 },
        { "America/New_York", 1710054000, "2024-03-10 03:00:00", "星期日 上午", "Sunday AM", 1710054000 },
        { "Asia/Shanghai", 684867599, "1991-09-15 01:59:59", "星期日 上午", "Sunday AM", 684867599 },
        { "Asia/Shanghai", 684867600, "1991-09-15 01:00:00", "星期日 上午", "Sunday AM", 684864000 },
        { "America/New_York", 1730613599, "2024-11-03 01:59:59", "星期日 上午", "Sunday AM", 1730613599 },
        { "America/New_York", 1730613600, "2024-11-03 01:00:00", "星期日 上午", "Sunday AM", 1730610000 },
        { "Asia/Shanghai", 1720000000, "2024-07-03 17:46:40", "星期三 下午", "Wednesday PM", 1720000000 },
        { "America/New_York", 1720000000, "2024-07-03 05:46:40", "星期三 上午", "Wednesday AM", 1720000000 },
    };
    const char* pattern = "yyyy-MM-dd HH:mm:ss EEEE a";
    for (const auto& c : cases) {
        const ScopedVariable tz("TZ", c.zone);
        for (const bool chinese : { true, false }) {
            const ScopedVariable lang("LANG", chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
            const std::string text = std::string(c.text) + " " + (chinese ? c.chinese : c.english);
            SCOPED_TRACE(std::string(c.zone) + " " + text);
            const fnd::DateFormatter fresh(pattern);
            const auto& shared = fnd::DateFormatter::shared(pattern);
            EXPECT_EQ(shared.stringFromDate({ c.moment }), text);
            EXPECT_EQ(fresh.stringFromDate({ c.moment }), text);
            const auto read = shared.dateFromString(text);
            const auto readFresh = fresh.dateFromString(text);
            ASSERT_TRUE(read && readFresh);
            EXPECT_EQ(read->secondsSince1970, c.readBack);
            EXPECT_EQ(readFresh->secondsSince1970, c.readBack);
        }
    }
    // A wall time skipped by the change to summer time reads with the offset before it.
    const ScopedVariable tz("TZ", "America/New_York");
    // 02:30 taken at UTC-5 is 07:30 UTC, half an hour after the change at 1710054000.
    EXPECT_EQ(fnd::DateFormatter::shared("yyyy-MM-dd HH:mm:ss").dateFromString("2024-03-10 02:30:00")->secondsSince1970,
              1710055800);
}

TEST(DateFormatterTest, FollowsTheDeviceUntilSet)
{
    fnd::DateFormatter plain("yyyy");
    EXPECT_EQ(plain.timeZone(), fnd::TimeZone::local());
    EXPECT_EQ(plain.locale(), fnd::Locale::current());
    EXPECT_EQ(plain.dateFormat(), "yyyy");
}

// LC_ALL comes before LC_TIME and LC_TIME before LANG, and an empty value counts as not set. The
// first one with a value decides: C in LC_ALL gives zh_CN although the others say en_US. What
// follows a dot or an @ is dropped, and with nothing set the result is zh_CN.
TEST(DateFormatterTest, TheDevicesLocaleFollowsThePosixOrderOfItsVariables)
{
    const struct {
        const char* all;
        const char* time;
        const char* lang;
        const char* locale;
    } cases[] = {
        { "en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "en_US" },
        { "", "en_GB.UTF-8", "zh_CN.UTF-8", "en_GB" },
        { "", "", "en_US.UTF-8", "en_US" },
        { "", "", "", "zh_CN" },
        { "C", "en_US.UTF-8", "en_US.UTF-8", "zh_CN" },
        { "", "en_US@euro", "", "en_US" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all) + "|" + c.time + "|" + c.lang);
        const ScopedVariable all("LC_ALL", c.all);
        const ScopedVariable time("LC_TIME", c.time);
        const ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(fnd::Locale::current().identifier(), c.locale);
        // The kept formatters follow the same setting.
        EXPECT_EQ(fnd::DateFormatter::shared("EEEE").locale(), fnd::Locale::current());
    }
}

} // namespace

namespace {

// A fuzzer found that a far time stamp from outside overflowed the calendar.
TEST(DateFormatterTest, AFarOrBrokenTimeStampWritesTheNearestYearItCan)
{
    // Moments too far off end at the last or first day of years 1 to 9999, and NaN is taken as
    // 1970.
    const struct {
        double seconds;
        const char* written;
    } cases[] = {
        {3.58629e+174, "9999-12-31"},
        {-1e300, "0001-01-01"},
        {std::numeric_limits<double>::infinity(), "9999-12-31"},
        {std::numeric_limits<double>::quiet_NaN(), "1970-01-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter("yyyy-MM-dd", "en_US", 0).stringFromDate(fnd::Date::fromSeconds(c.seconds)), c.written) << c.seconds;
        // No zone is set here, so just the length is checked: the year itself may vary with the
        // device, as moment 0 is still 1969 behind UTC. The offset must not carry the latest
        // moment into a five-digit year.
        EXPECT_EQ(fnd::DateFormatter("yyyy").stringFromDate(fnd::Date::fromSeconds(c.seconds)).size(), 4u) << "the device's zone";
    }
}

// ... and that a year the calendar cannot hold was read, then written as another.
TEST(DateFormatterTest, AYearBeyondTheCalendarReadsAsNothing)
{
    // The years just outside the range, 0 and 10000, are refused rather than moved to the nearest
    // one, unlike far moments when written.
    for (const char* text : {"99999999-01-01", "0000-01-01", "10000-01-01"})
        EXPECT_FALSE(formatter("yyyy-MM-dd").dateFromString(text).has_value()) << text;
    auto last = formatter("yyyy-MM-dd", "en_US", 0).dateFromString("9999-12-31");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(formatter("yyyy-MM-dd", "en_US", 0).stringFromDate(*last), "9999-12-31");

    // a field wider than nine digits reads back the zeros it writes
    auto wide = formatter(std::string(12, 'm'), "en_US", 0);
    // One digit is enough for a field of twelve, but writing pads it to the full width, and that
    // longer text must read as the same moment.
    auto minute = wide.dateFromString("7");
    ASSERT_TRUE(minute.has_value());
    EXPECT_EQ(wide.stringFromDate(*minute), "000000000007");
    EXPECT_EQ(wide.dateFromString("000000000007"), minute);
}

} // namespace
