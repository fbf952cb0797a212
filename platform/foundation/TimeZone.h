#pragma once

#include "platform/foundation/Date.h"

#include <string>
#include <string_view>

namespace fnd {

// Either a fixed offset from GMT or the process's local rules (TZ or /etc/localtime, with
// daylight saving time). A small value; safe to copy and to use from any thread.
class TimeZone {
public:
    static TimeZone local();
    static TimeZone utc();
    // Named "GMT", or "GMT+0800" and the like.
    static TimeZone fromOffset(int secondsFromGMT);
    // Whether the tz database (TZDIR, else /usr/share/zoneinfo) has a zone of this name, such
    // as "Asia/Shanghai"; a name that leaves the database's folder is never one.
    static bool isKnownName(std::string_view name);

    const std::string& name() const { return name_; }
    bool isLocal() const { return local_; }
    // The offset in force at `date`, in seconds east of GMT.
    int secondsFromGMT(Date date) const;
    // The moment at which a clock of this zone shows `wallSeconds` (the wall time counted in
    // seconds since 1970 as if it were GMT). A wall time skipped by a change to summer time is
    // read with the offset before the change; a repeated one gives the earlier moment.
    Date dateFromWallSeconds(double wallSeconds) const;

    bool operator==(const TimeZone&) const = default;

private:
    TimeZone(bool local, int offset, std::string name)
        : local_(local)
        , offset_(offset)
        , name_(std::move(name))
    {
    }

    bool local_ = false;
    int offset_ = 0;
    std::string name_;
};

} // namespace fnd
