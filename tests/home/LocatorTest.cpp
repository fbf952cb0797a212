#include "home/HomeLocator.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/services/LocationManager.h"
#include "platform/services/LocationSimulator.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using loopback::Reply;
using svc::AuthorizationStatus;
using svc::LocationSimulator;

std::string stored(const char* key)
{
    return fnd::stringValue(Common::objectFromUserDefaults(key));
}

std::string cityName(const fnd::Value& city)
{
    const auto* name = fnd::member(city, "cityName");
    return name ? fnd::stringValue(*name) : std::string("<none>");
}

// Plays the home screen: its two senders send the locator's requests to the loopback service,
// its tag 7 handler applies the city rule.
class HomeScreenStandIn : public net::HttpRequestDelegate, public std::enable_shared_from_this<HomeScreenStandIn> {
public:
    void wire(HomeLocator& locator)
    {
        locator_ = &locator;
        locator.getPartNeighborhood = [this] { HomeLocator::nearbySearchRequest(weak_from_this())->startAsynchronous(); };
        locator.getCityName = [this] { HomeLocator::cityLookupRequest(weak_from_this())->startAsynchronous(); };
        locator.getSeminar = [this] { ++seminarRequests; };
    }

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override
    {
        ++replies;
        if (request->tag() != HomeLocator::kCityLookupTag)
            return;
        auto reply = fnd::parseJson(request->responseString());
        if (reply && fnd::intValue((*reply)["mobileRespHeader"]["respCode"]) == 2000)
            locator_->applyCityReply((*reply)["mobileRespBody"]["data"]);
    }
    void requestFailed(const std::shared_ptr<net::HttpRequest>&) override { ++replies; }

    int replies = 0;
    int seminarRequests = 0;

private:
    HomeLocator* locator_ = nullptr;
};

class LocatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}});
        std::filesystem::copy_file(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
                                   testing_support::packageDir() / "CityCode.plist");
        service.on("/job/search", Reply::success({{"jobList", fnd::Value::array()}}));
        service.on("/user/getlocationbycoord", Reply::success({{"city", "四川省"}}));
        HomeLocator::resetProcessOnceGuard();
        world.setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        finished = fnd::NotificationCenter::defaultCenter().addObserverForName(
            HomeLocator::kFinishPositioningNotification, [this](const fnd::Notification&) { ++finishedCount; });
    }

    std::shared_ptr<HomeLocator> startedLocator()
    {
        auto locator = HomeLocator::create();
        homeScreen->wire(*locator);
        locator->start();
        testing_support::runUntilIdle();
        return locator;
    }

    // Plays a fix and waits for the requests it causes to be answered.
    void fixAt(double latitude, double longitude, std::size_t expectedRequests)
    {
        world.setStandingGeocodeAnswer(LocationSimulator::GeocodeAnswer{
            {svc::Placemark::withAddress("四川省", "成都市", "武侯区", {"中国", "四川省成都市武侯区"})}, {}});
        world.deliverLocation({latitude, longitude});
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return static_cast<std::size_t>(homeScreen->replies) >= expectedRequests; }));
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    LocationSimulator& world = LocationSimulator::shared();
    std::shared_ptr<HomeScreenStandIn> homeScreen = std::make_shared<HomeScreenStandIn>();
    std::shared_ptr<void> finished;
    int finishedCount = 0;
};

TEST_F(LocatorTest, AFixStoresPercentFTextsAndSendsTheNearbySearchOncePerProcessAndTheCityLookupEachTime)
{
    auto locator = startedLocator();
    ASSERT_NE(locator->locationManager(), nullptr);
    EXPECT_EQ(locator->locationManager()->distanceFilter(), 200);
    EXPECT_EQ(locator->locationManager()->desiredAccuracy(), svc::LocationManager::kLocationAccuracyBestForNavigation);

    fixAt(29.6, 106.5, 2);
    EXPECT_EQ(stored("LOCATION_Latitude"), "29.600000");
    EXPECT_EQ(stored("LOCATION_Longitude"), "106.500000");
    EXPECT_FALSE(locator->locationManager()->isUpdatingLocation()); // one fix per run

    auto nearby = service.requestsFor("/job/search");
    ASSERT_EQ(nearby.size(), 1u);
    ASSERT_TRUE(nearby[0].parameter);
    EXPECT_EQ(*nearby[0].parameter, fnd::Value({{"beginIndex", "0"}, {"endIndex", "20"}, {"entTypeCode", ""},
                                                {"geoCoord", "106.500000,29.600000"}, {"industryCode", ""},
                                                {"keyWord", ""}, {"range", "7"}, {"updateTime", ""},
                                                {"workMode", "2"}}));
    auto lookups = service.requestsFor("/user/getlocationbycoord");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(*lookups[0].parameter, fnd::Value({{"lng", "106.500000"}, {"lat", "29.600000"}}));

    // the home screen made again in the same process: the nearby search is not sent again
    auto second = startedLocator();
    fixAt(30.5, 104.25, 3);
    EXPECT_EQ(service.requestsFor("/job/search").size(), 1u);
    lookups = service.requestsFor("/user/getlocationbycoord");
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(*lookups[1].parameter, fnd::Value({{"lng", "104.250000"}, {"lat", "30.500000"}}));
}

TEST_F(LocatorTest, TheCityReplyMakesItsCitySelectedAndLocatedAndAsksForTheCareerTalks)
{
    auto locator = startedLocator();
    fixAt(30.66, 104.06, 2);
    EXPECT_EQ(cityName(Common::objectFromUserDefaults("UserCityData")), "四川省");
    EXPECT_EQ(cityName(Common::objectFromUserDefaults("LOCATION_CITY_KEY")), "四川省");
    EXPECT_EQ(cityName(UserDataManager::sharedUserDataManager()->selectCityData()), "四川省");
    EXPECT_EQ(homeScreen->seminarRequests, 1);
}

TEST_F(LocatorTest, ACityTheListLacksGivesTheWholeCountry)
{
    auto locator = startedLocator();
    locator->setSelectCityWithNar(Common::getCityItembyName("北京市"));
    for (const fnd::Value& data : {fnd::Value({{"city", "火星"}}), fnd::Value({{"city", "全国"}}),
                                   fnd::Value::object(), fnd::Value()}) {
        SCOPED_TRACE(data.dump());
        Common::setObjectToUserDefaultsWithKey(Common::getCityItembyName("北京市"), "LOCATION_CITY_KEY");
        locator->applyCityReply(data);
        EXPECT_EQ(cityName(Common::objectFromUserDefaults("UserCityData")), "全国");
        EXPECT_EQ(fnd::stringValue(Common::objectFromUserDefaults("LOCATION_CITY_KEY")["cityCode"]), "9000000000");
        EXPECT_EQ(cityName(UserDataManager::sharedUserDataManager()->selectCityData()), "全国");
    }
    EXPECT_EQ(homeScreen->seminarRequests, 4);
}

TEST_F(LocatorTest, ThePickersChoiceChangesTheSelectedCityButNotTheLocatedOne)
{
    auto locator = startedLocator();
    locator->applyCityReply({{"city", "重庆市"}});
    locator->setSelectCityWithNar(Common::getCityItembyName("上海市"));
    EXPECT_EQ(cityName(Common::objectFromUserDefaults("UserCityData")), "上海市");
    EXPECT_EQ(cityName(UserDataManager::sharedUserDataManager()->selectCityData()), "上海市");
    EXPECT_EQ(cityName(Common::objectFromUserDefaults("LOCATION_CITY_KEY")), "重庆市");
}

TEST_F(LocatorTest, ReverseGeocodingStoresThePlaceNamesOrTheFallbacksAndAlwaysPostsTheNotification)
{
    struct Case {
        const char* name;
        LocationSimulator::GeocodeAnswer answer;
        const char* province;
        const char* level2;
        const char* location;
    };
    const Case cases[] = {
        {"municipality takes the district",
         {{svc::Placemark::withAddress("重庆市", "重庆市", "渝北区", {"中国", "重庆市渝北区金开大道"})}, {}},
         "重庆市", "渝北区", "重庆市渝北区金开大道"},
        {"province and city", {{svc::Placemark::withAddress("四川省", "成都市", "武侯区", {"四川省成都市"})}, {}},
         "四川省", "成都市", "四川省成都市"},
        {"error gives the fallbacks", {{}, svc::LocationError{svc::LocationErrorCode::Network, "offline"}},
         "重庆市", "渝北区", ""},
    };
    auto locator = startedLocator();
    int posted = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Common::setObjectToUserDefaultsWithKey("stale", "geolocation");
        locator->locationManager()->startUpdatingLocation();
        // each fix a kilometre from the last, beyond the distance filter
        world.deliverLocation({29.6 + 0.01 * posted, 106.5});
        testing_support::runUntilIdle();
        EXPECT_EQ(finishedCount, posted); // nothing is posted before the geocoder answers
        ASSERT_TRUE(world.answerGeocode(row.answer));
        testing_support::runUntilIdle();
        EXPECT_EQ(finishedCount, ++posted);
        EXPECT_EQ(stored("geoprovince"), row.province);
        EXPECT_EQ(stored("area"), row.province);
        EXPECT_EQ(stored("level1"), row.province);
        EXPECT_EQ(stored("level2"), row.level2);
        EXPECT_EQ(stored("geolocation"), row.location);
    }
}

TEST_F(LocatorTest, DenialStoresUnknownAndTheRequestsNeverSendItAsACoordinate)
{
    auto locator = startedLocator();
    world.setAuthorizationStatus(AuthorizationStatus::Denied);
    testing_support::runUntilIdle();
    for (const char* key : {"geoprovince", "area", "geolocation", "LOCATION_Latitude", "LOCATION_Longitude", "level1", "level2"})
        EXPECT_EQ(stored(key), "未知") << key;

    EXPECT_EQ(HomeLocator::storedGeoCoord(), "");
    EXPECT_EQ(HomeLocator::nearbySearchParameters()["geoCoord"], "");
    EXPECT_EQ(HomeLocator::cityLookupParameters(), fnd::Value({{"lng", ""}, {"lat", ""}}));
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(LocatorTest, StartResetsTheCityToTheWholeCountryAndAsksForInUseAuthorisationFromSystem8)
{
    struct Case {
        const char* version;
        bool servicesOn;
        bool manager;
        std::size_t inUseRequests;
    };
    for (const auto& row : {Case{"8.1", true, true, 1}, Case{"7.1", true, true, 0}, Case{"8.1", false, false, 0}}) {
        SCOPED_TRACE(std::string(row.version) + (row.servicesOn ? " on" : " off"));
        world.reset();
        world.setServicesEnabled(row.servicesOn);
        fnd::Device::current().setSystemVersion(row.version);
        Common::setObjectToUserDefaultsWithKey(Common::getCityItembyName("北京市"), "UserCityData");
        Common::setObjectToUserDefaultsWithKey(Common::getCityItembyName("北京市"), "LOCATION_CITY_KEY");

        auto locator = HomeLocator::create();
        locator->start();
        EXPECT_EQ(cityName(Common::objectFromUserDefaults("UserCityData")), "全国");
        EXPECT_EQ(cityName(Common::objectFromUserDefaults("LOCATION_CITY_KEY")), "全国");
        EXPECT_EQ(cityName(UserDataManager::sharedUserDataManager()->selectCityData()), "全国");
        EXPECT_EQ(locator->locationManager() != nullptr, row.manager);
        EXPECT_EQ(row.manager && locator->locationManager()->isUpdatingLocation(), row.manager);
        auto requests = world.authorizationRequests();
        EXPECT_EQ(static_cast<std::size_t>(std::count(requests.begin(), requests.end(),
                                                      LocationSimulator::AuthorizationRequest::WhenInUse)),
                  row.inUseRequests);
    }
}

TEST_F(LocatorTest, AFailureWithoutASelectedCitySelectsTheWholeCountryAndStopsUpdates)
{
    auto locator = startedLocator();
    UserDataManager::sharedUserDataManager()->setNewCity(nullptr);
    Common::setObjectToUserDefaultsWithKey(nullptr, "UserCityData");
    world.failWithError({svc::LocationErrorCode::LocationUnknown, "no fix"});
    testing_support::runUntilIdle();
    EXPECT_EQ(cityName(UserDataManager::sharedUserDataManager()->selectCityData()), "全国");
    EXPECT_EQ(cityName(Common::objectFromUserDefaults("UserCityData")), "全国");
    EXPECT_FALSE(locator->locationManager()->isUpdatingLocation());

    locator->dropLocationManager();
    EXPECT_EQ(locator->locationManager(), nullptr);
}

} // namespace
