/*
 * Converts between instants and calendar fields by way of wall seconds, the count from 1970-01-01
 * 00:00 as a clock in the zone shows it. An instant gains the zone's offset and is split into
 * fields; on the way back the fields are joined and the zone finds the instant. Day and month
 * steps change fields instead of adding elapsed seconds.
 */
#include "platform/foundation/Calendar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace fnd {

namespace {

using namespace std::chrono;

constexpr long long secondsPerDay = 86400;

long long floorDiv(long long a, long long b)
{
    // Division in C++ rounds toward zero, which would put times before 1970 in the wrong day: -1 /
    // 86400 is 0, but the floor is -1, leaving second 86399 of the day before.
    long long quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a date whose month may lie outside 1..12 and whose day may lie
// outside the month.
long long daysFromCivil(long long year, long long month, long long day)
{
    long long monthIndex = month - 1;
    // Whole years move out of the month: month 14 of 2023 has index 13, which gives 2024 and index
    // 1, February. Month 0 gives December of the year before.
    year += floorDiv(monthIndex, 12);
    monthIndex -= floorDiv(monthIndex, 12) * 12;
    sys_days first = std::chrono::year(static_cast<int>(year)) / std::chrono::month(static_cast<unsigned>(monthIndex + 1)) / 1;
    return first.time_since_epoch().count() + (day - 1);
}

// Years 1 to 9999: a date from outside beyond them (a far or broken time stamp) counts as the
// nearest end, one that is no number as 1970.
constexpr double kEarliestWallSeconds = -62135596800.0;
constexpr double kLatestWallSeconds = 253402300799.0;

DateComponents componentsOfWallSeconds(double wallSeconds)
{
    // std::clamp would let a NaN through, and converting one to an integer is undefined.
    if (std::isnan(wallSeconds))
        wallSeconds = 0;
    wallSeconds = std::clamp(wallSeconds, kEarliestWallSeconds, kLatestWallSeconds);
    auto whole = static_cast<long long>(std::floor(wallSeconds));
    long long days = floorDiv(whole, secondsPerDay);
    long long secondOfDay = whole - days * secondsPerDay;
    sys_days day { std::chrono::days(days) };
    year_month_day date(day);
    DateComponents parts;
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.hour = static_cast<int>(secondOfDay / 3600);
    parts.minute = static_cast<int>(secondOfDay / 60 % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    // c_encoding() counts from Sunday as 0, so weekday runs from 1 for Sunday to 7 for Saturday.
    parts.weekday = static_cast<int>(std::chrono::weekday(day).c_encoding()) + 1;
    return parts;
}

double wallSecondsOf(const DateComponents& parts)
{
    // The weekday field is not read, and hours, minutes or seconds beyond their usual range carry
    // over into the total.
    long long days = daysFromCivil(parts.year, parts.month, parts.day);
    return static_cast<double>(days * secondsPerDay + static_cast<long long>(parts.hour) * 3600
                               + static_cast<long long>(parts.minute) * 60 + parts.second);
}

} // namespace

Calendar::Calendar(TimeZone timeZone)
    : timeZone_(std::move(timeZone))
{
}

Calendar Calendar::current()
{
    return Calendar(TimeZone::local());
}

DateComponents Calendar::components(Date date) const
{
    return componentsOfWallSeconds(date.secondsSince1970 + timeZone_.secondsFromGMT(date));
}

Date Calendar::dateFromComponents(const DateComponents& parts) const
{
    return timeZone_.dateFromWallSeconds(wallSecondsOf(parts));
}

int Calendar::weekday(Date date) const
{
    return components(date).weekday;
}

Date Calendar::dateByAddingDays(Date date, int days) const
{
    // The fields hold whole seconds, so the fraction is set aside and added back at the end. With
    // floor it is never negative: -0.25 gives 0.75.
    double fraction = date.secondsSince1970 - std::floor(date.secondsSince1970);
    DateComponents parts = components(date);
    // The day may leave the month here, as daysFromCivil() carries it over: January 31 plus one
    // becomes day 32, February 1.
    parts.day += days;
    return dateFromComponents(parts).addingSeconds(fraction);
}

Date Calendar::dateByAddingMonths(Date date, int months) const
{
    double fraction = date.secondsSince1970 - std::floor(date.secondsSince1970);
    DateComponents parts = components(date);
    // Months are counted from year 0 so that steps cross years either way: January 2024 less one
    // is 24287, which splits into 2023 and index 11, December.
    long long monthIndex = static_cast<long long>(parts.year) * 12 + (parts.month - 1) + months;
    parts.year = static_cast<int>(floorDiv(monthIndex, 12));
    parts.month = static_cast<int>(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // Without this cap, January 31 plus one month would run into March. In 2024 it gives February
    // 29, and a further month gives March 29, not 31.
    parts.day = std::min(parts.day, daysInMonth(parts.year, parts.month));
    return dateFromComponents(parts).addingSeconds(fraction);
}

Date Calendar::startOfDay(Date date) const
{
    DateComponents parts = components(date);
    parts.hour = parts.minute = parts.second = 0;
    return dateFromComponents(parts);
}

bool Calendar::isDateInSameDay(Date a, Date b) const
{
    DateComponents first = components(a);
    DateComponents second = components(b);
    return first.year == second.year && first.month == second.month && first.day == second.day;
}

bool Calendar::isLeapYear(int year)
{
    return std::chrono::year(year).is_leap();
}

int Calendar::daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    auto last = year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(static_cast<unsigned>(month))));
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

} // namespace fnd
