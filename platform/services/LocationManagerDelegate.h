#pragma once

#include "platform/services/Location.h"
#include "platform/services/LocationError.h"

#include <vector>

namespace svc {

class LocationManager;
enum class AuthorizationStatus;

// Told on the main thread; held weakly by the manager.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status)
    {
        (void)manager, (void)status;
    }
    // The newest fix is the last.
    virtual void locationManagerDidUpdateLocations(LocationManager& manager, const std::vector<Location>& locations)
    {
        (void)manager, (void)locations;
    }
    virtual void locationManagerDidFailWithError(LocationManager& manager, const LocationError& error)
    {
        (void)manager, (void)error;
    }
};

} // namespace svc
