#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <string>

// A behaviour report: one code a screen sends at once to "/behavior/record" (what every screen's
// logAdds does). Fire and forget: nothing is reported back and no traffic is recorded.
class BehaviorRecord {
public:
    // The record of `type` at `now`: userId ("0" signed out), operateTime
    // ("yyyy-MM-dd HH:mm:ss", device time zone), regionName (the located city, left out for none
    // and for "全国"), times "1", deviceModel, carrier (left out when the platform reports none),
    // chnlCode "aas" and type.
    static fnd::Value build(const std::string& type, fnd::Date now);
    // Sends {"logs": record} enciphered as an asynchronous request, started at once; the reply
    // is dropped. Main thread.
    static void logAdds(const std::string& type);
};
