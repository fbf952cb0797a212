/*
 * Turns start times into day keys, weekday names and clock texts, and cuts lists of talks into
 * sections by day key. merge compares the key dayOf gives for a new talk with that of the last row
 * held, so pages must arrive in the order they are to be shown. No state is kept between calls;
 * the caller owns the sections.
 */
#include "campus/CareerTalkDays.h"

#include "home/FunctionGridView.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

#include <array>
#include <utility>

namespace {

constexpr std::size_t kDayLength = 10;

// The POSIX locale keeps a fixed pattern such as "HH:mm" from following the device's regional
// settings, in reading and in writing.
fnd::DateFormatter posixFormatter(std::string_view format)
{
    fnd::DateFormatter formatter(format);
    formatter.setLocale(fnd::Locale("en_US_POSIX"));
    return formatter;
}

} // namespace

std::string CareerTalkDays::convertDate(const std::string& text)
{
    return FunctionGridView::convertDate(text).value_or(text);
}

std::string CareerTalkDays::dayOf(const CareerTalk& talk)
{
    return fnd::utf16Prefix(talk.startTime().value_or(""), kDayLength);
}

void CareerTalkDays::merge(std::vector<Section>& sections, std::vector<CareerTalk> page)
{
    std::string lastDay = sections.empty() || sections.back().empty() ? std::string() : dayOf(sections.back().back());
    bool hasCurrent = !sections.empty() && !sections.back().empty();
    for (auto& talk : page) {
        auto day = dayOf(talk);
        // hasCurrent covers what lastDay cannot: a first talk without a start time has the day "",
        // equal to the initial lastDay, and without the flag it would reach back() on an empty
        // list. After a last section of day A, a page A, A, B adds two rows there and opens one
        // section for B.
        if (!hasCurrent || day != lastDay) {
            sections.emplace_back();
            lastDay = std::move(day);
            hasCurrent = true;
        }
        sections.back().push_back(std::move(talk));
    }
}

std::size_t CareerTalkDays::countOf(const std::vector<Section>& sections)
{
    std::size_t count = 0;
    for (const auto& section : sections)
        count += section.size();
    return count;
}

std::string CareerTalkDays::calculateWeekDay(std::string_view startTime, std::string_view format)
{
    static const std::array<const char*, 7> names{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    const auto date = posixFormatter(format).dateFromString(startTime);
    if (!date)
        return {};
    // Weekdays count from 1 for Sunday, so 4 picks names[3], "周三".
    const int weekday = fnd::Calendar::current().weekday(*date);
    if (weekday < 1 || weekday > 7)
        return {};
    return names[static_cast<std::size_t>(weekday - 1)];
}

std::string CareerTalkDays::headerText(const Section& section, std::string_view format)
{
    if (section.empty())
        return {};
    const auto& first = section.front();
    return dayOf(first) + " " + calculateWeekDay(first.startTime().value_or(""), format);
}

std::string CareerTalkDays::timeText(std::string_view startTime, std::string_view format,
                                     const std::optional<fnd::Locale>& dayPeriodLocale)
{
    const auto date = posixFormatter(format).dateFromString(startTime);
    if (!date)
        return {};
    auto writer = posixFormatter("yyyy-MM-dd hh:mm aaa");
    if (dayPeriodLocale)
        writer.setLocale(*dayPeriodLocale);
    // Skips "yyyy-MM-dd ", ten characters and a space, which leaves "02:30 PM".
    return fnd::utf16SubstringFrom(writer.stringFromDate(*date), 11);
}
