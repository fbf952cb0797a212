/*
 * Holds one process-wide carrier, radio technology and query count behind a single mutex, and
 * hands out copies. Reading through the getters leaves the count alone: only noteQuery() raises
 * it, so a reader that is to be counted has to call it as well. reset() clears all three in one
 * locked step.
 */
#include "platform/services/CellularRadio.h"

namespace svc {

CellularRadio& CellularRadio::shared()
{
    static CellularRadio radio;
    return radio;
}

void CellularRadio::setCarrier(std::optional<Carrier> carrier)
{
    std::lock_guard lock(mutex_);
    carrier_ = std::move(carrier);
}

void CellularRadio::setRadioAccessTechnology(std::optional<std::string> technology)
{
    std::lock_guard lock(mutex_);
    technology_ = std::move(technology);
}

void CellularRadio::reset()
{
    std::lock_guard lock(mutex_);
    carrier_.reset();
    technology_.reset();
    queries_ = 0;
}

std::optional<Carrier> CellularRadio::carrier() const
{
    std::lock_guard lock(mutex_);
    return carrier_;
}

std::optional<std::string> CellularRadio::radioAccessTechnology() const
{
    std::lock_guard lock(mutex_);
    return technology_;
}

std::size_t CellularRadio::queryCount() const
{
    std::lock_guard lock(mutex_);
    return queries_;
}

void CellularRadio::noteQuery()
{
    std::lock_guard lock(mutex_);
    ++queries_;
}

} // namespace svc
