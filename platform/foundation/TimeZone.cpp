#include "platform/foundation/TimeZone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace fnd {

namespace {

int localOffsetAt(double seconds)
{
    // tzset is not guaranteed to be done by localtime_r.
    static std::once_flag once;
    std::call_once(once, [] { ::tzset(); });
    // A far or broken time stamp has the offset of the nearest of years 1 to 9999.
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -62135596800.0, 253402300799.0);
    std::time_t time = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts {};
    if (!::localtime_r(&time, &parts))
        return 0;
    return static_cast<int>(parts.tm_gmtoff);
}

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
    static const std::string name = localZoneName();
    return TimeZone(true, 0, name);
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
    return local_ ? localOffsetAt(date.secondsSince1970) : offset_;
}

Date TimeZone::dateFromWallSeconds(double wallSeconds) const
{
    if (!local_)
        return Date { wallSeconds - offset_ };
    // The offsets a day either side bound the candidates; take the earlier moment that shows
    // this wall time, else (a skipped hour) the offset in force before the change.
    int before = localOffsetAt(wallSeconds - 86400);
    int after = localOffsetAt(wallSeconds + 86400);
    for (int offset : { std::max(before, after), std::min(before, after) }) {
        if (localOffsetAt(wallSeconds - offset) == offset)
            return Date { wallSeconds - offset };
    }
    return Date { wallSeconds - before };
}

} // namespace fnd
