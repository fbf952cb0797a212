#include "platform/foundation/TimeZone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace fnd {

namespace {

// Years 1 to 9999, whole days at both ends.
constexpr long long kEarliestSecond = -62135596800;
constexpr long long kLatestSecond = 253402300799;
constexpr long long kSecondsPerDay = 86400;

int libcOffsetAt(long long second)
{
    std::time_t time = static_cast<std::time_t>(second);
    std::tm parts {};
    if (!::localtime_r(&time, &parts))
        return 0;
    return static_cast<int>(parts.tm_gmtoff);
}

// The local offsets of the UTC days a thread has read: libc takes a lock and searches the zone's
// transitions at every call. No zone of the tz database changes its offset twice within four
// days, so a day whose first and last seconds agree keeps that offset throughout, and one whose
// ends differ changes once, at the second found by halving. A new TZ drops every day read.
class LocalOffsets {
public:
    // The offsets of the device's time zone as it is now, for the calling thread.
    static LocalOffsets& current()
    {
        thread_local std::unique_ptr<LocalOffsets> offsets;
        if (!offsets)
            offsets = std::make_unique<LocalOffsets>();
        offsets->follow(std::getenv("TZ"));
        return *offsets;
    }

    // A far or broken time stamp has the offset of the nearest of years 1 to 9999.
    int at(double seconds)
    {
        if (std::isnan(seconds))
            seconds = 0;
        const auto second = static_cast<long long>(std::floor(std::clamp(seconds, double(kEarliestSecond), double(kLatestSecond))));
        const long long day = second >= 0 ? second / kSecondsPerDay : -((-second + kSecondsPerDay - 1) / kSecondsPerDay);
        Day& entry = days_[static_cast<std::size_t>(static_cast<unsigned long long>(day) % days_.size())];
        if (!entry.read || entry.day != day)
            entry = read(day);
        return second < entry.change ? entry.before : entry.after;
    }

private:
    struct Day {
        bool read = false;
        long long day = 0;
        long long change = 0; // the first second with `after`
        int before = 0;
        int after = 0;
    };

    void follow(const char* tz)
    {
        const bool same = known_ && (tz ? zone_ && *zone_ == tz : !zone_);
        if (same)
            return;
        // libc reads TZ on tzset only; without it, libc would go on with the zone before.
        // Threads call it one at a time: it frees and replaces libc's copy of the zone's name.
        {
            static std::mutex resetting;
            std::lock_guard lock(resetting);
            ::tzset();
        }
        known_ = true;
        zone_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        days_.fill(Day {});
    }

    static Day read(long long day)
    {
        Day entry { true, day, 0, 0, 0 };
        long long first = day * kSecondsPerDay;
        long long last = first + kSecondsPerDay - 1;
        entry.before = libcOffsetAt(first);
        entry.after = libcOffsetAt(last);
        if (entry.before == entry.after) {
            entry.change = first;
            return entry;
        }
        while (last - first > 1) {
            long long middle = first + (last - first) / 2;
            (libcOffsetAt(middle) == entry.before ? first : last) = middle;
        }
        entry.change = last;
        return entry;
    }

    bool known_ = false;
    std::optional<std::string> zone_;
    std::array<Day, 512> days_ {};
};

std::string localZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz)
        return tz[0] == ':' ? std::string(tz + 1) : std::string(tz);
    std::error_code error;
    auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
    if (!error) {
        if (auto at = target.find("zoneinfo/"); at != std::string::npos)
            return target.substr(at + 9);
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty())
        return name;
    return "Local";
}

} // namespace

TimeZone TimeZone::local()
{
    // Dates are formatted on worker queues too, which may still run at exit: never destroyed.
    static const auto& name = *new std::string(localZoneName());
    return TimeZone(true, 0, name);
}

bool TimeZone::isKnownName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    const std::filesystem::path relative(name);
    for (const auto& part : relative) {
        if (part == ".." || part == ".")
            return false;
    }
    const char* folder = std::getenv("TZDIR");
    const std::filesystem::path file = std::filesystem::path(folder && *folder ? folder : "/usr/share/zoneinfo") / relative;
    // Every zone file of the database starts with this mark; the folder holds other files too.
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> mark {};
    return in.read(mark.data(), mark.size()) && std::string_view(mark.data(), mark.size()) == "TZif";
}

TimeZone TimeZone::utc()
{
    return TimeZone(false, 0, "UTC");
}

TimeZone TimeZone::fromOffset(int secondsFromGMT)
{
    if (secondsFromGMT == 0)
        return TimeZone(false, 0, "GMT");
    int minutes = std::abs(secondsFromGMT) / 60;
    char name[16];
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", secondsFromGMT < 0 ? '-' : '+', (minutes / 60) % 100, minutes % 60);
    return TimeZone(false, secondsFromGMT, name);
}

int TimeZone::secondsFromGMT(Date date) const
{
    return local_ ? LocalOffsets::current().at(date.secondsSince1970) : offset_;
}

Date TimeZone::dateFromWallSeconds(double wallSeconds) const
{
    if (!local_)
        return Date { wallSeconds - offset_ };
    // The offsets a day either side bound the candidates; take the earlier moment that shows
    // this wall time, else (a skipped hour) the offset in force before the change.
    LocalOffsets& offsets = LocalOffsets::current();
    int before = offsets.at(wallSeconds - 86400);
    int after = offsets.at(wallSeconds + 86400);
    for (int offset : { std::max(before, after), std::min(before, after) }) {
        if (offsets.at(wallSeconds - offset) == offset)
            return Date { wallSeconds - offset };
    }
    return Date { wallSeconds - before };
}

} // namespace fnd
