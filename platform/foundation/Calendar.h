#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace fnd {

// The wall-clock fields of a moment in one time zone.
struct DateComponents {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
    int weekday = 0; // 1 Sunday to 7 Saturday; not read by dateFromComponents

    bool operator==(const DateComponents&) const = default;
};

// The Gregorian calendar (proleptic) in one time zone. A small value; safe to copy and to
// use from any thread.
class Calendar {
public:
    explicit Calendar(TimeZone timeZone = TimeZone::local());
    // The device's time zone.
    static Calendar current();

    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }

    // A date beyond years 1 to 9999 gives the nearest of them; one that is no number, 1970.
    DateComponents components(Date date) const;
    // Fields out of range roll over as a clock would: month 13 is January of the next year,
    // day 0 the last day of the month before, minute 60 the next hour.
    Date dateFromComponents(const DateComponents& components) const;
    int weekday(Date date) const;

    // The same wall time `days` days later (earlier when negative); the fraction of a second
    // is kept.
    Date dateByAddingDays(Date date, int days) const;
    // The same wall time `months` months later; a day past the end of the target month
    // becomes its last day (31 January plus one month is the end of February).
    Date dateByAddingMonths(Date date, int months) const;
    Date startOfDay(Date date) const;
    bool isDateInSameDay(Date a, Date b) const;

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

private:
    TimeZone timeZone_;
};

} // namespace fnd
