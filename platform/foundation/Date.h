#pragma once

#include <compare>

namespace fnd {

// A moment: seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double secondsSince1970 = 0;

    // The current clock's now (a virtual clock in tests).
    static Date now();
    static Date fromSeconds(double secondsSince1970) { return Date { secondsSince1970 }; }

    double timeIntervalSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
    Date addingSeconds(double seconds) const { return Date { secondsSince1970 + seconds }; }

    auto operator<=>(const Date&) const = default;
};

} // namespace fnd
