#pragma once

#include "platform/foundation/Value.h"
#include "platform/services/LocationManagerDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace net {
class HttpRequest;
class HttpRequestDelegate;
}

namespace svc {
class LocationManager;
struct Placemark;
}

// The home screen's one location manager and the city it implies. It takes one fix per run,
// stores the coordinate ("%f" texts) and the place names in the user defaults for every other
// screen, asks the home screen to send the nearby search (once per process) and the city lookup,
// applies the city rule to the lookup's reply, and posts "FinishPositioningNotification" once the
// place names are stored.
//
// The home screen owns one and calls:
//   - start()                from its creation (resets the city to the whole country, then asks
//                            for a fix when location services are on);
//   - dropLocationManager()  from its first viewWillDisappear;
//   - applyCityReply(data)   from its tag 7 reply handler on respCode 2000, with `data`;
//   - setSelectCityWithNar() from its city-picker delegate method of the same name.
// It sends its requests through the callbacks below, which the home screen sets before start().
//
// Threads: the main thread only.
class HomeLocator : public svc::LocationManagerDelegate, public std::enable_shared_from_this<HomeLocator> {
public:
    static constexpr const char* kFinishPositioningNotification = "FinishPositioningNotification";
    static constexpr const char* kLatitudeKey = "LOCATION_Latitude";
    static constexpr const char* kLongitudeKey = "LOCATION_Longitude";
    static constexpr const char* kLocatedCityKey = "LOCATION_CITY_KEY";
    static constexpr const char* kSelectedCityKey = "UserCityData";
    static constexpr const char* kUnknown = "未知";
    static constexpr double kDistanceFilterMetres = 200;
    static constexpr int kNearbySearchTag = 6;
    static constexpr int kCityLookupTag = 7;

    static std::shared_ptr<HomeLocator> create();
    ~HomeLocator() override;

    // Sends the nearby part-time search (tag 6, overlay "6"); the home screen's getPartNeighborhood.
    std::function<void()> getPartNeighborhood;
    // Sends the city lookup (tag 7, overlay "7"); the home screen's getCityName.
    std::function<void()> getCityName;
    // Asks for the career talks of the located city; the home screen's getSeminar.
    std::function<void()> getSeminar;

    void start();
    void dropLocationManager();
    // The city rule: `data` is the reply's data; its "city" names the city, an unknown or missing
    // name gives the whole country. Ends by calling getSeminar.
    void applyCityReply(const fnd::Value& data);
    // Makes `city` the selected city (user defaults and the session); the located city stays.
    void setSelectCityWithNar(const fnd::Value& city);

    // The parameters of the two requests, from the stored coordinate. A coordinate that is not a
    // pair of numbers (never located, or "未知") goes as the empty text.
    static fnd::Value nearbySearchParameters();
    static fnd::Value cityLookupParameters();
    // "longitude,latitude" as stored, or "" unless both are numbers: what every "/job/search"
    // sends as its geoCoord.
    static std::string storedGeoCoord();
    // Unstarted asynchronous requests (15 s, tagged 6 and 7) of the parameters above, for the
    // home screen's two senders; `delegate` hears their replies.
    static std::shared_ptr<net::HttpRequest> nearbySearchRequest(std::weak_ptr<net::HttpRequestDelegate> delegate);
    static std::shared_ptr<net::HttpRequest> cityLookupRequest(std::weak_ptr<net::HttpRequestDelegate> delegate);

    // Null once dropped, or when location services were off at start().
    const std::shared_ptr<svc::LocationManager>& locationManager() const { return locationManager_; }

    // The nearby search is sent once per process; this rearms it as a fresh process has it.
    static void resetProcessOnceGuard();

    void locationManagerDidChangeAuthorizationStatus(svc::LocationManager& manager,
                                                     svc::AuthorizationStatus status) override;
    void locationManagerDidUpdateLocations(svc::LocationManager& manager,
                                           const std::vector<svc::Location>& locations) override;
    void locationManagerDidFailWithError(svc::LocationManager& manager, const svc::LocationError& error) override;

    HomeLocator() = default;

private:
    static void reverseGeocodingFinished(const std::vector<svc::Placemark>& placemarks, bool failed);
    static void storeCityAsSelectedAndLocated(const fnd::Value& city);

    std::shared_ptr<svc::LocationManager> locationManager_;
};
