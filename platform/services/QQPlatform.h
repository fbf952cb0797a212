#pragma once

#include "platform/services/LatestRecords.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace svc {

// The QQ open platform. Sign-in comes later; for now it takes the addresses handed to it and
// records the latest kKeptRecords, counting them all. Safe from any thread.
class QQPlatform {
public:
    static QQPlatform& shared();

    // The application id the platform answers to (a setting).
    void setAppId(std::string appId);
    std::string appId() const;
    // True when the address is QQ's answer to this application ("tencent<app id>...").
    bool handleOpenURL(const std::string& url);

    // Record.
    // The latest addresses, oldest first; the count is of all.
    std::vector<std::string> openedURLs() const;
    std::size_t openedURLCount() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::string appId_;
    LatestRecords<std::string> openedURLs_;
};

} // namespace svc
