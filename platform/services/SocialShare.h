#pragma once

#include "platform/services/Secret.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The social-sharing component and its WeChat handler. The share sheet and the posting to each
// platform come later; for now it takes its settings, the addresses handed to it and the
// activation calls, and records them. Keys and secrets can be checked but not read back.
// Safe from any thread.
class SocialShare {
public:
    static SocialShare& shared();

    void setAppKey(std::string appKey);
    void setWeChatAppId(std::string appId, std::string appSecret, std::string shareURL);
    // True when the address is WeChat's answer to this application ("<WeChat app id>://...").
    bool handleOpenURL(const std::string& url);
    void applicationDidBecomeActive();

    // Record.
    bool appKeyMatches(std::string_view candidate) const;
    std::string weChatAppId() const;
    bool weChatAppSecretMatches(std::string_view candidate) const;
    std::string shareURL() const;
    std::vector<std::string> openedURLs() const;
    std::size_t becameActiveCount() const;
    void reset();

private:
    mutable std::mutex mutex_;
    Secret appKey_;
    std::string weChatAppId_;
    Secret weChatAppSecret_;
    std::string shareURL_;
    std::vector<std::string> openedURLs_;
    std::size_t becameActive_ = 0;
};

} // namespace svc
