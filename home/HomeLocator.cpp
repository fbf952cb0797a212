/*
 * Turns one location fix into the user defaults that requests and other screens read. start()
 * resets the city and switches the location manager on; the manager's callbacks then store the
 * coordinate, have it geocoded into place names and trigger the home screen's searches. The reply
 * to the city lookup comes back through applyCityReply(), which settles the city and asks for the
 * career talks. Values are stored before the callbacks that depend on them run, because request
 * parameters are read back from the defaults. The selected city is kept both in the defaults and
 * in the session, and the two are written together.
 */
#include "home/HomeLocator.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"
#include "platform/services/Placemark.h"
#include "service/CommonReques.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kLocatorWholeCountry = "全国";
constexpr const char* kFallbackProvince = "重庆市";
constexpr const char* kFallbackDistrict = "渝北区";

// Lives for the process, as the nearby search is sent once per run of the program.
bool nearbySearchSent = false;

std::string formatDegrees(double degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", degrees);
    return text;
}

std::string storedText(const char* key)
{
    return fnd::stringValue(Common::objectFromUserDefaults(key));
}

// strtod must consume the whole text: for "12abc" `end` stops after "12" and the text is refused.
// "nan" and "inf" parse completely, hence the extra finiteness test.
bool isNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// The stored coordinate text, or "" when it is not a number.
std::string storedCoordinate(const char* key)
{
    auto text = storedText(key);
    return isNumber(text) ? text : std::string();
}

// The province goes under three keys, which have to stay alike. The denied branch of the
// authorisation callback overwrites these same five keys, so a key added here belongs there too.
void storePlaceNames(const std::string& province, const std::string& location, const std::string& level2)
{
    Common::setObjectToUserDefaultsWithKey(province, "geoprovince");
    Common::setObjectToUserDefaultsWithKey(province, "area");
    Common::setObjectToUserDefaultsWithKey(location, "geolocation");
    Common::setObjectToUserDefaultsWithKey(province, "level1");
    Common::setObjectToUserDefaultsWithKey(level2, "level2");
}

fnd::Value wholeCountry()
{
    return Common::getCityItembyName(kLocatorWholeCountry);
}

} // namespace

std::shared_ptr<HomeLocator> HomeLocator::create()
{
    return std::make_shared<HomeLocator>();
}

HomeLocator::~HomeLocator()
{
    if (locationManager_)
        locationManager_->stopUpdatingLocation();
}

void HomeLocator::start()
{
    // Done before the services check, so a device with location switched off still gets a city. It
    // also replaces the city selected in an earlier run.
    storeCityAsSelectedAndLocated(wholeCountry());
    if (!svc::LocationManager::locationServicesEnabled())
        return;
    locationManager_ = svc::LocationManager::create();
    // weak_from_this() needs a shared_ptr owner, which create() provides; on an unowned object the
    // delegate would be empty.
    locationManager_->setDelegate(weak_from_this());
    locationManager_->setDistanceFilter(kDistanceFilterMetres);
    locationManager_->setDesiredAccuracy(svc::LocationManager::kLocationAccuracyBestForNavigation);
    if (fnd::Device::current().systemVersionNumber() >= 8)
        locationManager_->requestWhenInUseAuthorization();
    locationManager_->startUpdatingLocation();
}

void HomeLocator::dropLocationManager()
{
    // A later call finds no manager and returns, so the home screen may call this at each
    // disappearance.
    if (!locationManager_)
        return;
    locationManager_->stopUpdatingLocation();
    locationManager_.reset();
}

void HomeLocator::locationManagerDidChangeAuthorizationStatus(svc::LocationManager& manager,
                                                              svc::AuthorizationStatus status)
{
    // kUnknown is no number, so storedCoordinate() later reads both coordinates as empty texts.
    if (status == svc::AuthorizationStatus::Denied) {
        for (const char* key : {"geoprovince", "area", "geolocation", kLatitudeKey, kLongitudeKey, "level1", "level2"})
            Common::setObjectToUserDefaultsWithKey(kUnknown, key);
    } else if (status == svc::AuthorizationStatus::NotDetermined) {
        // only systems that know the always-authorisation request also know the in-use one
        if (fnd::Device::current().systemVersionNumber() >= 8)
            manager.requestWhenInUseAuthorization();
    }
}

void HomeLocator::locationManagerDidUpdateLocations(svc::LocationManager& manager,
                                                    const std::vector<svc::Location>& locations)
{
    // Stops before the empty check, so an update without locations also ends the updates.
    manager.stopUpdatingLocation();
    if (locations.empty())
        return;
    const auto& location = locations.back();
    auto latitude = formatDegrees(location.latitude);
    auto longitude = formatDegrees(location.longitude);
    // Stored before the callbacks below run, as the parameters of both searches are read back from
    // these keys.
    Common::setObjectToUserDefaultsWithKey(latitude, kLatitudeKey);
    Common::setObjectToUserDefaultsWithKey(longitude, kLongitudeKey);

    // The closure captures nothing and calls a static method, so the answer may arrive after this
    // locator is gone.
    svc::Geocoder().reverseGeocodeLocation(location,
        [](const std::vector<svc::Placemark>& placemarks, const std::optional<svc::LocationError>& error) {
            reverseGeocodingFinished(placemarks, error.has_value());
        });

    if (latitude.empty())
        return;
    if (!nearbySearchSent) {
        // Set before the call, so the search counts as sent even when no callback is installed.
        nearbySearchSent = true;
        if (getPartNeighborhood)
            getPartNeighborhood();
    }
    if (!longitude.empty() && getCityName)
        getCityName();
}

void HomeLocator::reverseGeocodingFinished(const std::vector<svc::Placemark>& placemarks, bool failed)
{
    if (failed || placemarks.empty()) {
        storePlaceNames(kFallbackProvince, "", kFallbackDistrict);
    } else {
        const auto& address = placemarks.back().addressDictionary;
        auto text = [&](const char* key) {
            const auto* value = fnd::member(address, key);
            return value ? fnd::stringValue(*value) : std::string();
        };
        auto province = text("State");
        auto city = text("City");
        // Where state and city carry the same name, the district serves as the finer level: "重庆市"
        // in both with "渝北区" as SubLocality stores level1 "重庆市" and level2 "渝北区".
        if (province == city)
            city = text("SubLocality");
        std::string location;
        if (const auto* lines = fnd::member(address, "FormattedAddressLines"); lines && lines->is_array() && !lines->empty())
            location = fnd::stringValue(lines->back());
        storePlaceNames(province, location, city);
    }
    // Posted on both branches and after storing, so observers can read the names, be they geocoded
    // or the fallback.
    fnd::NotificationCenter::defaultCenter().post(kFinishPositioningNotification);
}

void HomeLocator::locationManagerDidFailWithError(svc::LocationManager& manager, const svc::LocationError&)
{
    auto session = UserDataManager::sharedUserDataManager();
    // A city already in the session stays; the whole country only fills a gap. The located city is
    // not touched on this path.
    if (session->selectCityData().is_null()) {
        auto city = wholeCountry();
        Common::setObjectToUserDefaultsWithKey(city, kSelectedCityKey);
        session->setNewCity(city);
        setSelectCityWithNar(session->selectCityData());
    }
    manager.stopUpdatingLocation();
}

void HomeLocator::applyCityReply(const fnd::Value& data)
{
    const auto* name = fnd::member(data, "city");
    auto city = Common::getCityItembyName(name ? fnd::stringValue(*name) : std::string());
    if (city.is_null())
        city = wholeCountry();
    // Has to come before getSeminar(), whose request takes its region code from the located city.
    storeCityAsSelectedAndLocated(city);
    setSelectCityWithNar(UserDataManager::sharedUserDataManager()->selectCityData());
    if (getSeminar)
        getSeminar();
}

void HomeLocator::setSelectCityWithNar(const fnd::Value& city)
{
    // a copy: `city` may be the session's own record, which setNewCity replaces
    fnd::Value record = city;
    Common::setObjectToUserDefaultsWithKey(record, kSelectedCityKey);
    UserDataManager::sharedUserDataManager()->setNewCity(std::move(record));
}

void HomeLocator::storeCityAsSelectedAndLocated(const fnd::Value& city)
{
    Common::setObjectToUserDefaultsWithKey(city, kSelectedCityKey);
    Common::setObjectToUserDefaultsWithKey(city, kLocatedCityKey);
    UserDataManager::sharedUserDataManager()->setNewCity(city);
}

// Longitude comes first: the stored "106.550000" and "29.560000" give "106.550000,29.560000".
std::string HomeLocator::storedGeoCoord()
{
    auto longitude = storedCoordinate(kLongitudeKey);
    auto latitude = storedCoordinate(kLatitudeKey);
    if (longitude.empty() || latitude.empty())
        return {};
    return longitude + "," + latitude;
}

fnd::Value HomeLocator::nearbySearchParameters()
{
    return {{"beginIndex", "0"},   {"endIndex", "20"}, {"entTypeCode", ""},
            {"geoCoord", storedGeoCoord()}, {"industryCode", ""}, {"keyWord", ""},
            {"range", "7"},        {"updateTime", ""}, {"workMode", "2"}};
}

// Unlike in storedGeoCoord(), the two values are checked separately, so one may go out empty while
// the other holds a number.
fnd::Value HomeLocator::cityLookupParameters()
{
    return {{"lng", storedCoordinate(kLongitudeKey)}, {"lat", storedCoordinate(kLatitudeKey)}};
}

std::shared_ptr<net::HttpRequest> HomeLocator::nearbySearchRequest(std::weak_ptr<net::HttpRequestDelegate> delegate)
{
    return CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::move(delegate), Common::desEncryptionParma(nearbySearchParameters()), kNearbySearchTag, "/job/search");
}

std::shared_ptr<net::HttpRequest> HomeLocator::cityLookupRequest(std::weak_ptr<net::HttpRequestDelegate> delegate)
{
    return CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::move(delegate), Common::desEncryptionParma(cityLookupParameters()), kCityLookupTag,
        "/user/getlocationbycoord");
}

void HomeLocator::resetProcessOnceGuard()
{
    nearbySearchSent = false;
}
