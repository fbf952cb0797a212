/*
 * Keeps the simulated location state under one mutex and turns inputs into tasks on the main
 * queue. Status changes, fixes and failures go to the registered managers still alive when the
 * task runs. A geocoding request either takes the standing answer at once or waits, first in,
 * first out, for answerGeocode(). The mutex is not recursive, so it is released before calling
 * another member that locks it, and before work is queued.
 */
#include "platform/services/LocationSimulator.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>

namespace svc {

namespace {

bool isAuthorized(AuthorizationStatus status)
{
    return status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse;
}

// Queues the completion even when the answer is already known, so both geocoding paths deliver the
// same way. The task owns the completion and the answer, and skips an empty completion.
void answer(Geocoder::Completion completion, LocationSimulator::GeocodeAnswer answer)
{
    fnd::DispatchQueue::main().async([completion = std::move(completion), answer = std::move(answer)] {
        if (completion)
            completion(answer.placemarks, answer.error);
    });
}

} // namespace

LocationSimulator& LocationSimulator::shared()
{
    static LocationSimulator simulator;
    return simulator;
}

// No delegate is told of the change; it shows when the next queued fixes are checked.
void LocationSimulator::setServicesEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    servicesEnabled_ = enabled;
}

bool LocationSimulator::servicesEnabled() const
{
    std::lock_guard lock(mutex_);
    return servicesEnabled_;
}

void LocationSimulator::setAuthorizationStatus(AuthorizationStatus status)
{
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    // The status travels with the task, so a second change made before it runs does not alter what
    // this one reports. The managers are looked up only when it runs.
    fnd::DispatchQueue::main().async([this, status] {
        for (auto& manager : liveManagers())
            manager->deliverAuthorizationStatus(status);
    });
}

AuthorizationStatus LocationSimulator::authorizationStatus() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

void LocationSimulator::setAnswerToAuthorizationRequests(std::optional<AuthorizationStatus> answer)
{
    std::lock_guard lock(mutex_);
    answerToRequests_ = answer;
}

bool LocationSimulator::fixesAllowed() const
{
    std::lock_guard lock(mutex_);
    return servicesEnabled_ && isAuthorized(status_);
}

void LocationSimulator::deliverLocations(std::vector<Location> locations)
{
    if (locations.empty())
        return;
    fnd::DispatchQueue::main().async([this, locations = std::move(locations)] {
        // Checked when the task runs, not when the fixes are handed in, so fixes still queued when
        // services go off or authorisation is withdrawn are dropped.
        if (!fixesAllowed())
            return;
        for (auto& manager : liveManagers())
            manager->deliverLocations(locations);
    });
}

// Failures skip the fixesAllowed() check, so an updating manager can hear of a Denied error while
// fixes are held back.
void LocationSimulator::failWithError(LocationError error)
{
    fnd::DispatchQueue::main().async([this, error = std::move(error)] {
        for (auto& manager : liveManagers())
            manager->deliverFailure(error);
    });
}

bool LocationSimulator::answerGeocode(GeocodeAnswer reply)
{
    WaitingGeocode waiting;
    {
        std::lock_guard lock(mutex_);
        if (waitingGeocodes_.empty())
            return false;
        // Taken out of the queue under the lock, so two threads cannot answer the same request.
        waiting = std::move(waitingGeocodes_.front());
        waitingGeocodes_.pop_front();
    }
    answer(std::move(waiting.completion), std::move(reply));
    return true;
}

// Requests already waiting are not touched; they still need answerGeocode().
void LocationSimulator::setStandingGeocodeAnswer(std::optional<GeocodeAnswer> reply)
{
    std::lock_guard lock(mutex_);
    standingGeocodeAnswer_ = std::move(reply);
}

std::size_t LocationSimulator::waitingGeocodeCount() const
{
    std::lock_guard lock(mutex_);
    return waitingGeocodes_.size();
}

std::vector<LocationSimulator::AuthorizationRequest> LocationSimulator::authorizationRequests() const
{
    std::lock_guard lock(mutex_);
    return authorizationRequests_.latest();
}

std::size_t LocationSimulator::authorizationRequestCount() const
{
    std::lock_guard lock(mutex_);
    return authorizationRequests_.count();
}

std::vector<Location> LocationSimulator::geocodeRequests() const
{
    std::lock_guard lock(mutex_);
    return geocodeRequests_.latest();
}

std::size_t LocationSimulator::geocodeRequestCount() const
{
    std::lock_guard lock(mutex_);
    return geocodeRequests_.count();
}

std::vector<std::shared_ptr<LocationManager>> LocationSimulator::managers() const
{
    return liveManagers();
}

// Returns strong pointers, so the managers stay alive while the caller goes through them. The lock
// is gone by the time delegates are called, which lets them call back into the simulator.
std::vector<std::shared_ptr<LocationManager>> LocationSimulator::liveManagers() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<LocationManager>> live;
    for (const auto& weak : managers_) {
        if (auto manager = weak.lock())
            live.push_back(std::move(manager));
    }
    return live;
}

void LocationSimulator::reset()
{
    std::lock_guard lock(mutex_);
    servicesEnabled_ = true;
    status_ = AuthorizationStatus::NotDetermined;
    answerToRequests_.reset();
    standingGeocodeAnswer_.reset();
    waitingGeocodes_.clear();
    authorizationRequests_.clear();
    geocodeRequests_.clear();
    // Managers that are still alive are forgotten too. Only create() registers one, so those made
    // earlier hear no later fixes, failures or status changes.
    managers_.clear();
}

void LocationSimulator::registerManager(const std::shared_ptr<LocationManager>& manager)
{
    std::lock_guard lock(mutex_);
    // Pruning at each registration keeps the list from growing as managers come and go;
    // liveManagers() merely skips dead entries.
    std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
    managers_.push_back(manager);
}

void LocationSimulator::noteAuthorizationRequest(AuthorizationRequest request)
{
    std::optional<AuthorizationStatus> decided;
    {
        std::lock_guard lock(mutex_);
        authorizationRequests_.add(request);
        // Only an undecided status is answered. With AuthorizedAlways as the answer, the first
        // request changes the status, and a second one finds it decided and is just recorded.
        if (status_ == AuthorizationStatus::NotDetermined && answerToRequests_)
            decided = answerToRequests_;
    }
    // Has to come after the block above, since setAuthorizationStatus() takes the same lock.
    if (decided)
        setAuthorizationStatus(*decided);
}

void LocationSimulator::enqueueGeocode(const Location& location, Geocoder::Completion completion)
{
    std::optional<GeocodeAnswer> standing;
    {
        std::lock_guard lock(mutex_);
        geocodeRequests_.add(location);
        if (!standingGeocodeAnswer_) {
            waitingGeocodes_.push_back({location, std::move(completion)});
            return;
        }
        // Copied rather than moved, so the standing answer remains for the next request.
        standing = standingGeocodeAnswer_;
    }
    answer(std::move(completion), std::move(*standing));
}

} // namespace svc
