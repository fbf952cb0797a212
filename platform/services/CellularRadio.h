#pragma once

#include "platform/services/Carrier.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

// The device's SIM and radio: the input face through which tests and the jobclient driver
// play them. TelephonyNetworkInfo reads them. Safe from any thread.
class CellularRadio {
public:
    static CellularRadio& shared();

    // Nothing: no SIM.
    void setCarrier(std::optional<Carrier> carrier);
    // Nothing: no cellular data connection.
    void setRadioAccessTechnology(std::optional<std::string> technology);
    // No SIM, no radio technology, nothing asked.
    void reset();

    std::optional<Carrier> carrier() const;
    std::optional<std::string> radioAccessTechnology() const;
    // How often the client read the carrier or the radio technology.
    std::size_t queryCount() const;

private:
    friend class TelephonyNetworkInfo;
    void noteQuery();

    mutable std::mutex mutex_;
    std::optional<Carrier> carrier_;
    std::optional<std::string> technology_;
    std::size_t queries_ = 0;
};

} // namespace svc
