/*
 * Holds the analytics settings of the process in memory: version, key, report policy, channel and
 * a count of configuration updates. Starting stores its values and sets a flag under one lock, so
 * a reader never meets half a start, and a second start replaces the first.
 */
#include "platform/services/Analytics.h"

namespace svc {

Analytics& Analytics::shared()
{
    static Analytics analytics;
    return analytics;
}

void Analytics::setAppVersion(std::string version)
{
    std::lock_guard lock(mutex_);
    appVersion_ = std::move(version);
}

void Analytics::startWithAppkey(std::string appKey, ReportPolicy policy, std::optional<std::string> channelId)
{
    std::lock_guard lock(mutex_);
    appKey_ = Secret(std::move(appKey));
    policy_ = policy;
    channelId_ = std::move(channelId);
    started_ = true;
}

void Analytics::updateOnlineConfig()
{
    std::lock_guard lock(mutex_);
    ++onlineConfigUpdates_;
}

std::string Analytics::appVersion() const
{
    std::lock_guard lock(mutex_);
    return appVersion_;
}

bool Analytics::isStarted() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

// Compares inside the lock, so a caller can check a key without being given the stored one.
bool Analytics::appKeyMatches(std::string_view candidate) const
{
    std::lock_guard lock(mutex_);
    return appKey_.matches(candidate);
}

// Empty until a start has supplied a policy, and again after reset().
std::optional<Analytics::ReportPolicy> Analytics::reportPolicy() const
{
    std::lock_guard lock(mutex_);
    return policy_;
}

std::optional<std::string> Analytics::channelId() const
{
    std::lock_guard lock(mutex_);
    return channelId_;
}

std::size_t Analytics::onlineConfigUpdateCount() const
{
    std::lock_guard lock(mutex_);
    return onlineConfigUpdates_;
}

void Analytics::reset()
{
    std::lock_guard lock(mutex_);
    appVersion_.clear();
    started_ = false;
    appKey_ = Secret();
    policy_.reset();
    channelId_.reset();
    onlineConfigUpdates_ = 0;
}

} // namespace svc
