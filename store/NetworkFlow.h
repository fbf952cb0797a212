#pragma once

#include "platform/foundation/Date.h"
#include "store/NetWorkForFlow.h"

#include <cstdint>
#include <optional>
#include <string>

// How a traffic record names its network and carrier, and the time texts it is stamped with.
class NetworkFlow {
public:
    // The record of one exchange at `now`: the byte counts, the times, and the network as the
    // platform reports it: Wi-Fi gives "wifi" and no carrier; no network neither; the cellular
    // network the radio technology and carrier code of the SIM's provider (on systems before 7
    // both empty). Safe from any thread.
    static NetWorkForFlow flowForExchange(std::uint64_t upload, std::uint64_t download, fnd::Date now);
    // "4g" for LTE whatever the carrier; "3g" for HSDPA and "2g" for GPRS of the three listed
    // carriers; nothing for anything else.
    static std::optional<std::string> netWorkTypeCarrier(const std::optional<std::string>& radioAccessTechnology,
                                                         const std::optional<std::string>& carrierName);
    // "tv", "cu", or "ct" for every other name and for none.
    static std::string getCarrier(const std::optional<std::string>& carrierName);
    // "512B", "1.5KB", "2.00MB", "1.000GB".
    static std::string bytesToAvaiUnit(std::int32_t bytes);

    // "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd HH" in the device's time zone.
    static std::string dateConvertNSString(fnd::Date date);
    static std::string dateConvertNSStringWithSort(fnd::Date date);
};
