#pragma once

#include "platform/services/Secret.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

// The usage-analytics component. It records how the application set it up; its key can be
// checked but not read back. Safe from any thread.
class Analytics {
public:
    enum class ReportPolicy { RealTime = 0, Batch = 1 };

    static Analytics& shared();

    void setAppVersion(std::string version);
    // No channel: nothing.
    void startWithAppkey(std::string appKey, ReportPolicy policy, std::optional<std::string> channelId);
    void updateOnlineConfig();

    // Record.
    std::string appVersion() const;
    bool isStarted() const;
    bool appKeyMatches(std::string_view candidate) const;
    std::optional<ReportPolicy> reportPolicy() const;
    std::optional<std::string> channelId() const;
    std::size_t onlineConfigUpdateCount() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::string appVersion_;
    bool started_ = false;
    Secret appKey_;
    std::optional<ReportPolicy> policy_;
    std::optional<std::string> channelId_;
    std::size_t onlineConfigUpdates_ = 0;
};

} // namespace svc
