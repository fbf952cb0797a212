#pragma once

namespace svc {

// A position fix. Degrees; metres; seconds since 1970.
struct Location {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 5;
    double timestamp = 0;

    // Great-circle distance in metres.
    double distanceFrom(const Location& other) const;
};

} // namespace svc
