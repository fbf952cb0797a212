/*
 * Keeps an app id and a record of opened addresses under one mutex, and recognises an address by a
 * prefix built from the id. An address is recorded whether or not it matches.
 */
#include "platform/services/QQPlatform.h"

namespace svc {

QQPlatform& QQPlatform::shared()
{
    static QQPlatform platform;
    return platform;
}

void QQPlatform::setAppId(std::string appId)
{
    std::lock_guard lock(mutex_);
    appId_ = std::move(appId);
}

std::string QQPlatform::appId() const
{
    std::lock_guard lock(mutex_);
    return appId_;
}

bool QQPlatform::handleOpenURL(const std::string& url)
{
    std::lock_guard lock(mutex_);
    openedURLs_.add(url);
    return !appId_.empty() && url.starts_with("tencent" + appId_);
}

std::vector<std::string> QQPlatform::openedURLs() const
{
    std::lock_guard lock(mutex_);
    return openedURLs_.latest();
}

std::size_t QQPlatform::openedURLCount() const
{
    std::lock_guard lock(mutex_);
    return openedURLs_.count();
}

void QQPlatform::reset()
{
    std::lock_guard lock(mutex_);
    appId_.clear();
    openedURLs_.clear();
}

} // namespace svc
