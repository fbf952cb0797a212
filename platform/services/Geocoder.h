#pragma once

#include "platform/services/Location.h"
#include "platform/services/LocationError.h"
#include "platform/services/Placemark.h"

#include <functional>
#include <optional>
#include <vector>

namespace svc {

// Turns a position into place names. The answers come from LocationSimulator.
class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>& placemarks,
                                          const std::optional<LocationError>& error)>;

    // `completion` runs once, on the main thread; the geocoder need not outlive the request.
    void reverseGeocodeLocation(const Location& location, Completion completion);
};

} // namespace svc
