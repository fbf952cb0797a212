#pragma once

#include "platform/services/Geocoder.h"
#include "platform/services/LatestRecords.h"
#include "platform/services/Location.h"
#include "platform/services/LocationError.h"
#include "platform/services/LocationManager.h"
#include "platform/services/Placemark.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace svc {

// The outside world of location: whether location services are on, what the person answered
// about authorisation, the fixes, the failures and the geocoder's answers. Tests and the jobclient
// driver play it; it records what the client asked. Inputs are safe from any thread; whatever
// they cause reaches the managers' delegates and the geocoder's completions on the main thread.
//
// As on a phone, fixes reach only the managers that are updating while location services are
// enabled and the application is authorised.
class LocationSimulator {
public:
    enum class AuthorizationRequest { WhenInUse, Always };
    struct GeocodeAnswer {
        std::vector<Placemark> placemarks;
        std::optional<LocationError> error;
    };

    static LocationSimulator& shared();

    void setServicesEnabled(bool enabled);
    bool servicesEnabled() const;
    // Every manager's delegate hears the new status.
    void setAuthorizationStatus(AuthorizationStatus status);
    AuthorizationStatus authorizationStatus() const;
    // When set, a request made while the status is NotDetermined is answered with this status,
    // as if the person had tapped the prompt. Unset (the default), requests are only recorded.
    void setAnswerToAuthorizationRequests(std::optional<AuthorizationStatus> answer);

    void deliverLocations(std::vector<Location> locations);
    void deliverLocation(const Location& location) { deliverLocations({location}); }
    // Every manager that is updating hears the failure.
    void failWithError(LocationError error);

    // Answers the oldest waiting reverse-geocoding request; false when none waits.
    bool answerGeocode(GeocodeAnswer answer);
    // When set, every request from now on is answered with it at once.
    void setStandingGeocodeAnswer(std::optional<GeocodeAnswer> answer);
    std::size_t waitingGeocodeCount() const;

    // What the client asked: the latest kKeptRecords requests of each kind, oldest first, and
    // the count of all.
    std::vector<AuthorizationRequest> authorizationRequests() const;
    std::size_t authorizationRequestCount() const;
    std::vector<Location> geocodeRequests() const;
    std::size_t geocodeRequestCount() const;
    std::vector<std::shared_ptr<LocationManager>> managers() const;

    // Services on, status NotDetermined, no answers, nothing recorded, no managers known.
    void reset();

private:
    friend class LocationManager;
    friend class Geocoder;
    void registerManager(const std::shared_ptr<LocationManager>& manager);
    void noteAuthorizationRequest(AuthorizationRequest request);
    void enqueueGeocode(const Location& location, Geocoder::Completion completion);
    bool fixesAllowed() const;
    std::vector<std::shared_ptr<LocationManager>> liveManagers() const;

    struct WaitingGeocode {
        Location location;
        Geocoder::Completion completion;
    };

    mutable std::mutex mutex_;
    bool servicesEnabled_ = true;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    std::optional<AuthorizationStatus> answerToRequests_;
    std::optional<GeocodeAnswer> standingGeocodeAnswer_;
    std::deque<WaitingGeocode> waitingGeocodes_;
    LatestRecords<AuthorizationRequest> authorizationRequests_;
    LatestRecords<Location> geocodeRequests_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
};

} // namespace svc
