/*
 * Plays location events into a simulator and checks what location managers, their delegates and
 * the geocoder make of them. Events may be played from any thread, but they are queued for the
 * main loop, so a test must call runUntilIdle before it looks at what a delegate heard.
 * Authorization, the services switch and geocode answers live in the shared simulator and apply to
 * every manager, while updating, distance filter and accuracy are set on one manager. The usual
 * order is to set the permission, start updating, play an event, run the loop and then compare the
 * recorded calls.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/services/LocationSimulator.h"
#include "platform/services/StandIns.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using svc::AuthorizationStatus;
using svc::LocationManager;
using svc::LocationSimulator;

namespace {

// Keeps every callback in order of arrival, in one list for each kind. Fixes are kept as whole
// batches, so the size of fixes counts deliveries and not single locations.
class RecordingDelegate : public svc::LocationManagerDelegate {
public:
    void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override
    {
        statuses.push_back(status);
        onMainThread = onMainThread && fnd::isMainThread();
    }
    void locationManagerDidUpdateLocations(LocationManager&, const std::vector<svc::Location>& locations) override
    {
        fixes.push_back(locations);
        onMainThread = onMainThread && fnd::isMainThread();
    }
    void locationManagerDidFailWithError(LocationManager&, const svc::LocationError& error) override
    {
        failures.push_back(error.code);
        onMainThread = onMainThread && fnd::isMainThread();
    }

    std::vector<AuthorizationStatus> statuses;
    std::vector<std::vector<svc::Location>> fixes;
    std::vector<svc::LocationErrorCode> failures;
    // Turns false at the first callback off the main thread and stays false. It is also true when
    // nothing was heard, so it means something only beside a check that a callback came.
    bool onMainThread = true;
};

class LocationTest : public testing::Test {
protected:
    // The reset comes first so that the new manager starts from a clean simulator. The delegate
    // already exists here, since member initialisers run before SetUp.
    void SetUp() override
    {
        svc::resetStandIns();
        manager = LocationManager::create();
        manager->setDelegate(delegate);
    }
    void TearDown() override { svc::resetStandIns(); }

    LocationSimulator& world = LocationSimulator::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LocationManager> manager;
};

TEST_F(LocationTest, AFixPlayedFromAnyThreadReachesTheDelegateOnTheMainThread)
{
    world.setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    manager->startUpdatingLocation();
    // Joining the thread first means the fix has certainly been played when the next check runs.
    // The empty list then shows that delivery waits for the main loop, not that the other thread
    // was slow.
    std::thread([&] { world.deliverLocation({29.6, 106.5}); }).join();
    EXPECT_TRUE(delegate->fixes.empty()); // nothing arrives before the main loop runs

    testing_support::runUntilIdle();
    ASSERT_EQ(delegate->fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate->fixes[0].back().latitude, 29.6);
    EXPECT_DOUBLE_EQ(delegate->fixes[0].back().longitude, 106.5);
    // The manager remembers the fix as well as passing it on.
    EXPECT_DOUBLE_EQ(manager->location()->latitude, 29.6);
    EXPECT_TRUE(delegate->onMainThread);
}

TEST_F(LocationTest, FixesReachOnlyUpdatingAuthorisedManagersWithServicesOn)
{
    struct Case {
        const char* name;
        bool servicesOn;
        AuthorizationStatus status;
        bool updating;
        bool delivered;
    };
    // The first two rows are the ones that deliver. Each later row takes away one condition:
    // updating, permission (denied or never asked), or the services switch.
    const Case cases[] = {
        {"authorised and updating", true, AuthorizationStatus::AuthorizedWhenInUse, true, true},
        {"always authorised", true, AuthorizationStatus::AuthorizedAlways, true, true},
        {"stopped", true, AuthorizationStatus::AuthorizedWhenInUse, false, false},
        {"denied", true, AuthorizationStatus::Denied, true, false},
        {"not determined", true, AuthorizationStatus::NotDetermined, true, false},
        {"services off", false, AuthorizationStatus::AuthorizedWhenInUse, true, false},
    };
    for (const auto& c : cases) {
        // A new manager and delegate for each row keep the counts apart, so the expected size is 1
        // or 0 and not a running total. The fixture's own manager is never started here and plays
        // no part.
        auto fresh = LocationManager::create();
        auto heard = std::make_shared<RecordingDelegate>();
        fresh->setDelegate(heard);
        world.setServicesEnabled(c.servicesOn);
        world.setAuthorizationStatus(c.status);
        fresh->startUpdatingLocation();
        // The stopped case starts first and then stops, so it covers a manager that was updating
        // and not one that never began.
        if (!c.updating)
            fresh->stopUpdatingLocation();
        world.deliverLocation({30.0, 107.0});
        testing_support::runUntilIdle();
        EXPECT_EQ(heard->fixes.size(), c.delivered ? 1u : 0u) << c.name;
        EXPECT_EQ(LocationManager::locationServicesEnabled(), c.servicesOn) << c.name;
    }
}

TEST_F(LocationTest, TheDistanceFilterHoldsBackFixesCloseToTheLastOne)
{
    world.setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // With 200 metres set, the first fix passes because there is nothing to measure it from. The
    // second, 0.0005 degrees of latitude or about 56 m on, is held back, and the third passes,
    // which leaves two deliveries.
    manager->setDistanceFilter(200);
    manager->startUpdatingLocation();
    world.deliverLocation({29.6, 106.5});
    world.deliverLocation({29.6005, 106.5});   // about 56 m away
    world.deliverLocation({29.61, 106.5});     // about 1.1 km away
    testing_support::runUntilIdle();
    ASSERT_EQ(delegate->fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(delegate->fixes[1].back().latitude, 29.61);
}

TEST_F(LocationTest, AuthorisationIsToldToTheDelegateAndRequestsAreRecorded)
{
    // A manager's first status also travels through the main loop, so the loop has to run before
    // the list is read.
    testing_support::runUntilIdle();
    EXPECT_EQ(delegate->statuses, std::vector{AuthorizationStatus::NotDetermined}); // a new manager's first word

    manager->requestWhenInUseAuthorization();
    testing_support::runUntilIdle();
    EXPECT_EQ(delegate->statuses.size(), 1u); // recorded, but nobody answered the prompt
    EXPECT_EQ(world.authorizationRequests(), std::vector{LocationSimulator::AuthorizationRequest::WhenInUse});

    // The answer applies to requests made after it is set. The request above stays unanswered
    // until the second one brings the change of status.
    world.setAnswerToAuthorizationRequests(AuthorizationStatus::AuthorizedWhenInUse);
    manager->requestWhenInUseAuthorization();
    testing_support::runUntilIdle();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    world.setAuthorizationStatus(AuthorizationStatus::Denied);
    testing_support::runUntilIdle();
    // Three words in all: the first status, the answer to the second request, and the change made
    // directly in the simulator. The unanswered request added none.
    EXPECT_EQ(delegate->statuses, (std::vector{AuthorizationStatus::NotDetermined,
                                               AuthorizationStatus::AuthorizedWhenInUse,
                                               AuthorizationStatus::Denied}));
    EXPECT_TRUE(delegate->onMainThread);
}

TEST_F(LocationTest, FailuresReachUpdatingManagers)
{
    // No permission is set here, so the status is still NotDetermined. A fix would not be
    // delivered in that state, but a failure is.
    manager->startUpdatingLocation();
    world.failWithError({svc::LocationErrorCode::LocationUnknown, "no fix"});
    // The loop must run before the manager stops, so that the first failure is delivered while it
    // is still updating. The second failure is played after the stop and must not appear.
    testing_support::runUntilIdle();
    manager->stopUpdatingLocation();
    world.failWithError({svc::LocationErrorCode::Network, "offline"});
    testing_support::runUntilIdle();
    EXPECT_EQ(delegate->failures, std::vector{svc::LocationErrorCode::LocationUnknown});
}

TEST_F(LocationTest, GeocodingAnswersWithThePlayedPlacemarkOnTheMainThread)
{
    std::vector<svc::Placemark> got;
    std::optional<svc::LocationError> error;
    bool onMain = false;
    // The geocoder is a temporary that is gone at the end of this statement, yet its request still
    // waits in the simulator. The callback writes to locals by reference, so the answer has to
    // arrive before the test returns.
    svc::Geocoder().reverseGeocodeLocation({29.6, 106.5}, [&](const auto& placemarks, const auto& failure) {
        got = placemarks;
        error = failure;
        onMain = fnd::isMainThread();
    });
    EXPECT_EQ(world.waitingGeocodeCount(), 1u);
    ASSERT_EQ(world.geocodeRequests().size(), 1u);
    EXPECT_DOUBLE_EQ(world.geocodeRequests()[0].longitude, 106.5);

    // Answering from another thread shows that the completion is moved to the main thread and does
    // not run where the answer was given.
    std::thread([&] {
        world.answerGeocode({{svc::Placemark::withAddress("重庆市", "重庆市", "渝北区", {"中国", "重庆市渝北区"})}, {}});
    }).join();
    testing_support::runUntilIdle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(error);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(got[0].addressDictionary["State"], "重庆市");
    EXPECT_EQ(got[0].addressDictionary["SubLocality"], "渝北区");
    EXPECT_EQ(got[0].addressDictionary["FormattedAddressLines"].back(), "重庆市渝北区");
    EXPECT_FALSE(world.answerGeocode({})); // nobody waits any more
}

TEST_F(LocationTest, AStandingGeocodeAnswerAnswersEveryRequest)
{
    // A standing answer serves requests as they come, so none is left waiting for answerGeocode.
    // This one carries no placemark and an error, the shape of a search without a result.
    world.setStandingGeocodeAnswer(
        LocationSimulator::GeocodeAnswer{{}, svc::LocationError{svc::LocationErrorCode::GeocodeFoundNoResult, ""}});
    int failures = 0;
    for (int i = 0; i < 2; ++i) {
        svc::Geocoder().reverseGeocodeLocation({1, 2}, [&](const auto& placemarks, const auto& failure) {
            // Adds 1 when all three conditions hold. The test of failure comes before its code is
            // read, because the optional may be empty.
            failures += placemarks.empty() && failure && failure->code == svc::LocationErrorCode::GeocodeFoundNoResult;
        });
    }
    testing_support::runUntilIdle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(world.waitingGeocodeCount(), 0u);
}

TEST_F(LocationTest, TheSimulatorKnowsTheLiveManagersAndTheirSettings)
{
    manager->setDistanceFilter(200);
    manager->setDesiredAccuracy(LocationManager::kLocationAccuracyBestForNavigation);
    auto managers = world.managers();
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0]->distanceFilter(), 200);
    EXPECT_EQ(managers[0]->desiredAccuracy(), LocationManager::kLocationAccuracyBestForNavigation);
    // The local list and the fixture both let go of the manager before the last check. The
    // simulator lists live managers without keeping them alive, so its list is then empty.
    managers.clear();
    manager.reset();
    EXPECT_TRUE(world.managers().empty());
}

} // namespace
