/*
 * Assembles one behaviour report from session, defaults, device and carrier values, then posts it
 * enciphered. The moment is a parameter of the record, so a given time can be stamped on it; the
 * sending path passes the current one.
 */
#include "store/BehaviorRecord.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "service/CommonReques.h"
#include "service/RequestEnvelope.h"
#include "store/PageViewLogManager.h"
#include "store/SessionValues.h"

fnd::Value BehaviorRecord::build(const std::string& type, fnd::Date now)
{
    fnd::Value record = fnd::Value::object();
    record["userId"] = SessionValues::userIdOrZero();
    record["operateTime"] = PageViewLogManager::convertStringFromDate(now);
    auto city = fnd::UserDefaults::standard().dictionaryForKey("LOCATION_CITY_KEY");
    // The pointer is tested before it is read, so no stored city, one without a name, or a name
    // that is not text all leave regionName out.
    if (const auto* name = fnd::member(city, "cityName"); name && name->is_string() && *name != "全国")
        record["regionName"] = *name;
    record["times"] = "1";
    record["deviceModel"] = PageViewLogManager::deviceVersion();
    // A provider with an empty name counts as no carrier, so the key is absent instead of blank.
    if (auto provider = svc::TelephonyNetworkInfo().subscriberCellularProvider(); provider && !provider->carrierName.empty())
        record["carrier"] = provider->carrierName;
    record["chnlCode"] = "aas";
    record["type"] = type;
    return record;
}

void BehaviorRecord::logAdds(const std::string& type)
{
    fnd::Value parameters = fnd::Value::object();
    parameters["logs"] = build(type, fnd::Date::now());
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        {}, RequestEnvelope::encipheredParameter(parameters), 0, "/behavior/record");
    request->startAsynchronous();
}
