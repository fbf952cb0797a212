#pragma once

#include "model/CareerTalk.h"
#include "platform/foundation/Locale.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Career talks in day sections, as the campus lists show them: runs of consecutive talks of
// one day (the first ten characters of the start time), each headed by the day and its
// weekday. Dates read in the Gregorian calendar and the device's time zone; the clock time is
// written with the POSIX locale's "AM"/"PM". Safe from any thread.
class CareerTalkDays {
public:
    using Section = std::vector<CareerTalk>;

    // "yyyy-MM-dd HH:mm:ss" as "yyyy-MM-dd HH:mm" (24-hour clock); a text that does not read so
    // comes back unchanged, so that it still groups by its first ten characters.
    static std::string convertDate(const std::string& text);
    // The first ten characters of the start time, never cut inside a character; "" for none.
    static std::string dayOf(const CareerTalk& talk);
    // Appends `page` in order: talks of the last section's day join it behind its rows, every
    // other day starts a new section. No section is ever left empty.
    static void merge(std::vector<Section>& sections, std::vector<CareerTalk> page);
    static std::size_t countOf(const std::vector<Section>& sections);

    // "周日" to "周六" for a start time in `format` (the calendar's weekday, whatever the
    // device's language); "" when it does not read.
    static std::string calculateWeekDay(std::string_view startTime, std::string_view format = "yyyy-MM-dd HH:mm");
    // "<day> <weekday>" of the section's first talk, its start time read in `format`; "" for
    // an empty section.
    static std::string headerText(const Section& section, std::string_view format = "yyyy-MM-dd HH:mm");
    // The 12-hour clock time of a start time in `format`, "02:30 PM", its day period in the
    // symbols of `dayPeriodLocale` (the POSIX locale's "AM"/"PM" without one); "" when it does
    // not read.
    static std::string timeText(std::string_view startTime, std::string_view format = "yyyy-MM-dd HH:mm",
                                const std::optional<fnd::Locale>& dayPeriodLocale = std::nullopt);
};
