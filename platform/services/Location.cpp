/*
 * Computes the distance between two fixes on a sphere with the haversine formula, leaving altitude
 * out.
 */
#include "platform/services/Location.h"

#include <cmath>
#include <numbers>

namespace svc {

double Location::distanceFrom(const Location& other) const
{
    constexpr double kEarthRadiusMetres = 6371000.0;
    auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    double dLatitude = radians(other.latitude - latitude);
    double dLongitude = radians(other.longitude - longitude);
    // Runs from 0 for the same point to 1 for opposite ones. A difference of one degree of
    // latitude alone comes out at about 111,195 m.
    double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2)
        + std::cos(radians(latitude)) * std::cos(radians(other.latitude)) * std::sin(dLongitude / 2)
            * std::sin(dLongitude / 2);
    return 2 * kEarthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace svc
