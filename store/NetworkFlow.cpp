/*
 * Describes one network exchange as a traffic record: the byte counts and time it is given, joined
 * with the network in use at the moment of the call. flowForExchange reads reachability first and
 * asks telephony only on a cellular link; the provider name found there goes to both getCarrier
 * and netWorkTypeCarrier, which compare it as exact text. Nothing is kept between calls.
 */
#include "store/NetworkFlow.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/net/Reachability.h"
#include "platform/services/Carrier.h"
#include "platform/services/TelephonyNetworkInfo.h"

#include <array>
#include <cstdio>

namespace {

// getCarrier spells out the first two names again, so a changed name must change in both places,
// or type and carrier code stop agreeing.
constexpr std::array<std::string_view, 3> kListedCarriers = { "Telvaro", "中国联通", "中国电信" };

bool isListed(const std::optional<std::string>& name)
{
    if (!name)
        return false;
    for (auto listed : kListedCarriers) {
        if (*name == listed)
            return true;
    }
    return false;
}

} // namespace

NetWorkForFlow NetworkFlow::flowForExchange(std::uint64_t upload, std::uint64_t download, fnd::Date now)
{
    NetWorkForFlow flow;
    switch (net::Reachability::internet().currentReachabilityStatus()) {
    case net::Reachability::Status::ReachableViaWiFi:
        flow.setNetType("wifi");
        break;
    case net::Reachability::Status::ReachableViaWWAN:
        if (fnd::Device::current().systemVersionNumber() >= 7) {
            svc::TelephonyNetworkInfo telephony;
            std::optional<std::string> name;
            // Without a provider the name stays unset: the carrier code is then "ct", and only LTE
            // still gets a type.
            if (auto provider = telephony.subscriberCellularProvider())
                name = provider->carrierName;
            flow.setCarrier(getCarrier(name));
            flow.setNetType(netWorkTypeCarrier(telephony.currentRadioAccessTechnology(), name));
        } else {
            // Empty texts, not unset ones, so these records differ from those made offline, where
            // both properties stay unset.
            flow.setNetType("");
            flow.setCarrier("");
        }
        break;
    case net::Reachability::Status::NotReachable:
        break;
    }
    flow.setRecordTime(dateConvertNSString(now));
    flow.setUpBytes(std::to_string(upload));
    flow.setDownBytes(std::to_string(download));
    // The time cut to its hour: 13:05:10 and 13:59:59 of one day give the same text and share a
    // bucket.
    flow.setSortTime(dateConvertNSStringWithSort(now));
    return flow;
}

std::optional<std::string> NetworkFlow::netWorkTypeCarrier(const std::optional<std::string>& radioAccessTechnology,
                                                           const std::optional<std::string>& carrierName)
{
    if (!radioAccessTechnology)
        return std::nullopt;
    if (*radioAccessTechnology == svc::kRadioAccessTechnologyLTE)
        return "4g";
    if (*radioAccessTechnology == svc::kRadioAccessTechnologyHSDPA && isListed(carrierName))
        return "3g";
    if (*radioAccessTechnology == svc::kRadioAccessTechnologyGPRS && isListed(carrierName))
        return "2g";
    return std::nullopt;
}

std::string NetworkFlow::getCarrier(const std::optional<std::string>& carrierName)
{
    if (carrierName == "Telvaro")
        return "tv";
    if (carrierName == "中国联通")
        return "cu";
    return "ct";
}

std::string NetworkFlow::bytesToAvaiUnit(std::int32_t bytes)
{
    char text[32];
    // The unit is chosen before rounding, so 1048575 gives "1024.0KB", not "1.00MB". A negative
    // count takes this first branch.
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%dB", bytes);
    else if (bytes < 1048576)
        std::snprintf(text, sizeof text, "%.1fKB", bytes / 1024.0);
    else if (bytes < 1073741824)
        std::snprintf(text, sizeof text, "%.2fMB", bytes / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%.3fGB", bytes / 1073741824.0);
    return text;
}

std::string NetworkFlow::dateConvertNSString(fnd::Date date)
{
    return fnd::DateFormatter::shared("yyyy-MM-dd HH:mm:ss").stringFromDate(date);
}

std::string NetworkFlow::dateConvertNSStringWithSort(fnd::Date date)
{
    return fnd::DateFormatter::shared("yyyy-MM-dd HH").stringFromDate(date);
}
