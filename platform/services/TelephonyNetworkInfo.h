#pragma once

#include "platform/services/Carrier.h"

#include <optional>
#include <string>

namespace svc {

// The client's view of the telephony network: the SIM's provider and the radio technology in
// use, as CellularRadio currently plays them. Safe from any thread.
class TelephonyNetworkInfo {
public:
    // Nothing without a SIM.
    std::optional<Carrier> subscriberCellularProvider() const;
    // Such as kRadioAccessTechnologyLTE; nothing without a cellular data connection.
    std::optional<std::string> currentRadioAccessTechnology() const;
};

} // namespace svc
