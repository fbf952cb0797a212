#pragma once

#include "platform/services/Location.h"
#include "platform/services/LocationManagerDelegate.h"

#include <memory>
#include <optional>

namespace svc {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

// Delivers position fixes to its delegate while it is updating. The fixes, failures and
// authorisation answers come from LocationSimulator, the input face. REQUIRES: used on the
// main thread.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kDistanceFilterNone = -1;
    static constexpr double kLocationAccuracyBestForNavigation = -2;
    static constexpr double kLocationAccuracyBest = -1;
    static constexpr double kLocationAccuracyNearestTenMeters = 10;
    static constexpr double kLocationAccuracyHundredMeters = 100;
    static constexpr double kLocationAccuracyKilometer = 1000;

    // Managers are made here, so that LocationSimulator can reach them.
    static std::shared_ptr<LocationManager> create();
    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    // The first delegate set hears the current status once, soon after, as a new manager's
    // delegate does.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    // Metres a fix must lie from the last one delivered to be delivered; kDistanceFilterNone: all.
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double desiredAccuracy() const { return desiredAccuracy_; }

    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }
    // The last fix delivered.
    std::optional<Location> location() const { return location_; }

    LocationManager() = default;

private:
    friend class LocationSimulator;
    void deliverLocations(const std::vector<Location>& locations);
    void deliverFailure(const LocationError& error);
    void deliverAuthorizationStatus(AuthorizationStatus status);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool toldInitialStatus_ = false;
    double distanceFilter_ = kDistanceFilterNone;
    double desiredAccuracy_ = kLocationAccuracyBest;
    bool updating_ = false;
    std::optional<Location> location_;
};

} // namespace svc
