/*
 * Filters what LocationSimulator sends and passes it on to a weakly held delegate. create()
 * registers the manager with the simulator, which then calls the deliver methods. Fixes and
 * failures get through only while updating_ is set; status changes pass regardless of it.
 */
#include "platform/services/LocationManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/LocationSimulator.h"

namespace svc {

std::shared_ptr<LocationManager> LocationManager::create()
{
    auto manager = std::make_shared<LocationManager>();
    LocationSimulator::shared().registerManager(manager);
    return manager;
}

bool LocationManager::locationServicesEnabled()
{
    return LocationSimulator::shared().servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus()
{
    return LocationSimulator::shared().authorizationStatus();
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Setting a null or already dead delegate does not use up the one initial notice; the first
    // live one still gets it.
    if (toldInitialStatus_ || delegate_.expired())
        return;
    toldInitialStatus_ = true;
    // The status is read when the task runs, and goes to whichever delegate is set by then. The
    // weak pointer lets the manager be destroyed before that.
    fnd::DispatchQueue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->deliverAuthorizationStatus(LocationManager::authorizationStatus());
    });
}

void LocationManager::requestWhenInUseAuthorization()
{
    LocationSimulator::shared().noteAuthorizationRequest(LocationSimulator::AuthorizationRequest::WhenInUse);
}

void LocationManager::requestAlwaysAuthorization()
{
    LocationSimulator::shared().noteAuthorizationRequest(LocationSimulator::AuthorizationRequest::Always);
}

void LocationManager::startUpdatingLocation()
{
    updating_ = true;
}

void LocationManager::stopUpdatingLocation()
{
    updating_ = false;
}

void LocationManager::deliverLocations(const std::vector<Location>& locations)
{
    if (!updating_)
        return;
    std::vector<Location> passed;
    for (const auto& location : locations) {
        // The distance is measured from the last fix that passed, in this batch or an earlier one,
        // not from the last one received. With a filter of 10, fixes 6 m and then 12 m from
        // location_ give one delivery: the first is dropped, the second passes.
        const Location* last = !passed.empty() ? &passed.back() : (location_ ? &*location_ : nullptr);
        if (distanceFilter_ > 0 && last && location.distanceFrom(*last) < distanceFilter_)
            continue;
        passed.push_back(location);
    }
    if (passed.empty())
        return;
    // Stored before the call, so location() already returns the newest fix inside the callback. It
    // is updated even when no delegate is left.
    location_ = passed.back();
    if (auto delegate = delegate_.lock())
        delegate->locationManagerDidUpdateLocations(*this, passed);
}

void LocationManager::deliverFailure(const LocationError& error)
{
    if (!updating_)
        return;
    if (auto delegate = delegate_.lock())
        delegate->locationManagerDidFailWithError(*this, error);
}

void LocationManager::deliverAuthorizationStatus(AuthorizationStatus status)
{
    if (auto delegate = delegate_.lock())
        delegate->locationManagerDidChangeAuthorizationStatus(*this, status);
}

} // namespace svc
