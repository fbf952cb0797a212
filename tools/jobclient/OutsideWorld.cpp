/*
 * Feeds made-up surroundings into shared platform objects: reachability and the cellular radio for
 * the network and the SIM, the location simulator for fixes and place names, the recorder for
 * sound. The functions keep nothing themselves; what they set lives in those shared objects, so a
 * later call works on what an earlier one left. Place names come from a small fixed table, whose
 * nearest city stands for whatever position is asked about.
 */
#include "tools/jobclient/OutsideWorld.h"

#include "platform/media/AudioRecorder.h"
#include "platform/net/Reachability.h"
#include "platform/services/CellularRadio.h"
#include "platform/services/LocationSimulator.h"

#include <array>

namespace {

struct City {
    double latitude;
    double longitude;
    const char* state;
    const char* city;
    const char* district;
};

// A few large cities are enough for the client to name a place; the fix itself is exact.
constexpr std::array kCities {
    City { 39.9087, 116.3975, "北京市", "北京市", "东城区" },
    City { 31.2304, 121.4737, "上海市", "上海市", "黄浦区" },
    City { 23.1291, 113.2644, "广东省", "广州市", "越秀区" },
    City { 22.5431, 114.0579, "广东省", "深圳市", "福田区" },
    City { 30.2741, 120.1551, "浙江省", "杭州市", "西湖区" },
    City { 32.0603, 118.7969, "江苏省", "南京市", "玄武区" },
    City { 30.5928, 114.3055, "湖北省", "武汉市", "江岸区" },
    City { 30.5728, 104.0668, "四川省", "成都市", "锦江区" },
    City { 34.3416, 108.9398, "陕西省", "西安市", "莲湖区" },
    City { 39.3434, 117.3616, "天津市", "天津市", "和平区" },
};

// Mobile country and network codes of the carriers the client's users have.
struct KnownCarrier {
    const char* name;
    // Text rather than a number, because the leading zero is part of the code: "01" would shrink
    // to 1.
    const char* networkCode;
};
constexpr std::array kCarriers {
    KnownCarrier { "中国移动", "00" },
    KnownCarrier { "中国联通", "01" },
    KnownCarrier { "中国电信", "03" },
};

} // namespace

void OutsideWorld::setNetwork(NetworkKind kind)
{
    auto& reachability = net::Reachability::internet();
    auto& radio = svc::CellularRadio::shared();
    switch (kind) {
    case NetworkKind::WiFi:
        reachability.setStatus(net::Reachability::Status::ReachableViaWiFi);
        break;
    case NetworkKind::Cellular:
        reachability.setStatus(net::Reachability::Status::ReachableViaWWAN);
        radio.setRadioAccessTechnology(std::string(svc::kRadioAccessTechnologyLTE));
        // Returns instead of breaking: the line after the switch clears the radio technology,
        // which has to stay LTE here.
        return;
    case NetworkKind::None:
        reachability.setStatus(net::Reachability::Status::NotReachable);
        break;
    }
    radio.setRadioAccessTechnology(std::nullopt);
}

void OutsideWorld::setCarrier(const std::string& name)
{
    // Kept for a name that equals no row exactly; "中国联通", for example, ends with "01" instead.
    std::string networkCode = "99";
    for (const auto& known : kCarriers) {
        if (name == known.name)
            networkCode = known.networkCode;
    }
    svc::CellularRadio::shared().setCarrier(svc::Carrier { name, "460", networkCode });
}

void OutsideWorld::allowLocation()
{
    auto& simulator = svc::LocationSimulator::shared();
    simulator.setServicesEnabled(true);
    simulator.setAnswerToAuthorizationRequests(svc::AuthorizationStatus::AuthorizedWhenInUse);
}

// The order matters: permission and the geocoder's answer are in place before the fix goes out, so
// code that reacts to the fix finds both already set.
void OutsideWorld::locate(const svc::Location& location)
{
    auto& simulator = svc::LocationSimulator::shared();
    allowLocation();
    // A status of AuthorizedAlways is left as it is rather than lowered to AuthorizedWhenInUse.
    if (simulator.authorizationStatus() != svc::AuthorizationStatus::AuthorizedWhenInUse
        && simulator.authorizationStatus() != svc::AuthorizationStatus::AuthorizedAlways)
        simulator.setAuthorizationStatus(svc::AuthorizationStatus::AuthorizedWhenInUse);
    svc::LocationSimulator::GeocodeAnswer answer;
    answer.placemarks.push_back(placemarkNear(location));
    simulator.setStandingGeocodeAnswer(answer);
    // The standing answer is set first, then this loop hands the same answer out until
    // answerGeocode reports false.
    while (simulator.answerGeocode(answer)) {
    }
    simulator.deliverLocation(location);
}

void OutsideWorld::denyLocation()
{
    auto& simulator = svc::LocationSimulator::shared();
    simulator.setAnswerToAuthorizationRequests(svc::AuthorizationStatus::Denied);
    simulator.setAuthorizationStatus(svc::AuthorizationStatus::Denied);
    // Drops the answer an earlier locate left behind, so no place name outlives the permission.
    simulator.setStandingGeocodeAnswer(std::nullopt);
    simulator.failWithError(svc::LocationError { svc::LocationErrorCode::Denied });
}

svc::Placemark OutsideWorld::placemarkNear(const svc::Location& location)
{
    const City* nearest = &kCities.front();
    // Negative means no city measured yet, so the first row is always taken. The strict comparison
    // below lets the earlier row win a tie.
    double best = -1;
    for (const auto& city : kCities) {
        svc::Location centre;
        centre.latitude = city.latitude;
        centre.longitude = city.longitude;
        double distance = location.distanceFrom(centre);
        if (best < 0 || distance < best) {
            best = distance;
            nearest = &city;
        }
    }
    // The city is left out when it repeats the state: 北京市 gives "中国北京市东城区", while 广州市 gives
    // "中国广东省广州市越秀区". One side is made a std::string so that the texts are compared, not the
    // pointers.
    std::string line = std::string("中国") + nearest->state
        + (std::string(nearest->state) == nearest->city ? "" : nearest->city) + nearest->district;
    auto placemark = svc::Placemark::withAddress(nearest->state, nearest->city, nearest->district, { line });
    // The placemark carries the position asked about, not the centre of the city that named it.
    placemark.location = location;
    return placemark;
}

svc::Location OutsideWorld::defaultLocation()
{
    svc::Location location;
    // Tied to the first row of kCities: reordering the table moves the default place.
    location.latitude = kCities.front().latitude;
    location.longitude = kCities.front().longitude;
    return location;
}

void OutsideWorld::hearTone()
{
    // At the rate the client records at.
    media::AudioRecorder::setSampleSource(media::AudioRecorder::tone(440, 11025));
}
