/*
 * Pairs an error code with a message; a default-constructed error already means LocationUnknown,
 * not success.
 */
#pragma once

#include <string>

namespace svc {

enum class LocationErrorCode {
    LocationUnknown = 0,
    Denied = 1,
    Network = 2,
    GeocodeFoundNoResult = 8,
    GeocodeCanceled = 10,
};

struct LocationError {
    LocationErrorCode code = LocationErrorCode::LocationUnknown;
    std::string message;
};

} // namespace svc
