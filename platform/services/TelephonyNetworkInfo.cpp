/*
 * Passes both questions to the shared CellularRadio, noting a query there before each read; the
 * class keeps no state of its own.
 */
#include "platform/services/TelephonyNetworkInfo.h"

#include "platform/services/CellularRadio.h"

namespace svc {

std::optional<Carrier> TelephonyNetworkInfo::subscriberCellularProvider() const
{
    auto& radio = CellularRadio::shared();
    radio.noteQuery();
    return radio.carrier();
}

std::optional<std::string> TelephonyNetworkInfo::currentRadioAccessTechnology() const
{
    auto& radio = CellularRadio::shared();
    radio.noteQuery();
    return radio.radioAccessTechnology();
}

} // namespace svc
