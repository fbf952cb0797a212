/*
 * Keeps the latest application id and a count of starts under one mutex. A second startWithAppId()
 * replaces the id and raises the count to 2; isStarted() is derived from that count, so zeroing it
 * in reset() ends the started state.
 */
#include "platform/services/CrashReporter.h"

namespace svc {

CrashReporter& CrashReporter::shared()
{
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::startWithAppId(std::string appId)
{
    std::lock_guard lock(mutex_);
    appId_ = std::move(appId);
    ++starts_;
}

bool CrashReporter::isStarted() const
{
    std::lock_guard lock(mutex_);
    return starts_ > 0;
}

std::string CrashReporter::appId() const
{
    std::lock_guard lock(mutex_);
    return appId_;
}

std::size_t CrashReporter::startCount() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

void CrashReporter::reset()
{
    std::lock_guard lock(mutex_);
    appId_.clear();
    starts_ = 0;
}

} // namespace svc
