/*
 * Passes each request straight to the shared LocationSimulator, which takes over the completion,
 * so Geocoder holds no state.
 */
#include "platform/services/Geocoder.h"

#include "platform/services/LocationSimulator.h"

namespace svc {

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion)
{
    LocationSimulator::shared().enqueueGeocode(location, std::move(completion));
}

} // namespace svc
