#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#define NETWORK_FOR_FLOW_PROPERTIES(P)                                                             \
    P(recordTime, RecordTime) P(netType, NetType) P(upBytes, UpBytes) P(downBytes, DownBytes)       \
    P(carrier, Carrier) P(moduleCode, ModuleCode) P(ip, Ip) P(sortTime, SortTime)                   \
    P(uploadTotal, UploadTotal) P(downloadTotal, DownloadTotal) P(flowTotal, FlowTotal)

// One traffic record: a recorded exchange (its time, network type, carrier, byte counts and hour
// bucket) or, read back grouped, the sums of one network type, hour and carrier. Every
// property is a text that may be unset (stored as NULL). A plain value; copy it freely.
class NetWorkForFlow {
public:
    enum class Property : std::size_t {
#define NETWORK_FOR_FLOW_ENUM(name, Name) name,
        NETWORK_FOR_FLOW_PROPERTIES(NETWORK_FOR_FLOW_ENUM)
#undef NETWORK_FOR_FLOW_ENUM
    };

#define NETWORK_FOR_FLOW_ACCESSORS(name, Name)                                                               \
    const std::optional<std::string>& name() const { return values_[static_cast<std::size_t>(Property::name)]; } \
    void set##Name(std::optional<std::string> value) { values_[static_cast<std::size_t>(Property::name)] = std::move(value); }
    NETWORK_FOR_FLOW_PROPERTIES(NETWORK_FOR_FLOW_ACCESSORS)
#undef NETWORK_FOR_FLOW_ACCESSORS

private:
    std::array<std::optional<std::string>, 11> values_;
};
