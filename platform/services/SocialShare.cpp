/*
 * Records the settings, opened addresses, activations and share sheets handed to it, with mutex_
 * held in each method that touches them. The app key and the WeChat secret are wrapped in Secret,
 * so a caller can test a candidate against them but not read them. reset() clears the settings and
 * the records in one locked step.
 */
#include "platform/services/SocialShare.h"

namespace svc {

SocialShare& SocialShare::shared()
{
    static SocialShare share;
    return share;
}

void SocialShare::setAppKey(std::string appKey)
{
    std::lock_guard lock(mutex_);
    appKey_ = Secret(std::move(appKey));
}

void SocialShare::setWeChatAppId(std::string appId, std::string appSecret, std::string shareURL)
{
    std::lock_guard lock(mutex_);
    weChatAppId_ = std::move(appId);
    weChatAppSecret_ = Secret(std::move(appSecret));
    shareURL_ = std::move(shareURL);
    // Both WeChat links start again from the shared one, so a different value that either held
    // before this call is lost.
    weChatSessionURL_ = shareURL_;
    weChatTimelineURL_ = shareURL_;
}

bool SocialShare::handleOpenURL(const std::string& url)
{
    std::lock_guard lock(mutex_);
    openedURLs_.add(url);
    return !weChatAppId_.empty() && url.starts_with(weChatAppId_ + "://");
}

void SocialShare::applicationDidBecomeActive()
{
    std::lock_guard lock(mutex_);
    ++becameActive_;
}

bool SocialShare::appKeyMatches(std::string_view candidate) const
{
    std::lock_guard lock(mutex_);
    return appKey_.matches(candidate);
}

std::string SocialShare::weChatAppId() const
{
    std::lock_guard lock(mutex_);
    return weChatAppId_;
}

bool SocialShare::weChatAppSecretMatches(std::string_view candidate) const
{
    std::lock_guard lock(mutex_);
    return weChatAppSecret_.matches(candidate);
}

std::string SocialShare::shareURL() const
{
    std::lock_guard lock(mutex_);
    return shareURL_;
}

std::vector<std::string> SocialShare::openedURLs() const
{
    std::lock_guard lock(mutex_);
    return openedURLs_.latest();
}

std::size_t SocialShare::openedURLCount() const
{
    std::lock_guard lock(mutex_);
    return openedURLs_.count();
}

std::size_t SocialShare::becameActiveCount() const
{
    std::lock_guard lock(mutex_);
    return becameActive_;
}

void SocialShare::reset()
{
    std::lock_guard lock(mutex_);
    appKey_ = Secret();
    weChatAppId_.clear();
    weChatAppSecret_ = Secret();
    shareURL_.clear();
    openedURLs_.clear();
    becameActive_ = 0;
    // Runs with mutex_ already held, so the posts are cleared in the same step as the rest.
    resetPosts();
    shareSheets_.clear();
}

void SocialShare::presentShareSheet(std::string_view appKey, std::string text, std::string imageName,
                                    std::vector<std::string> channels)
{
    std::lock_guard lock(mutex_);
    // The key is checked on entry and only the result is kept, so its text never reaches the
    // record. A sheet shown with a wrong key is still recorded, and a later setAppKey() does not
    // change the result stored for earlier sheets.
    shareSheets_.add({appKey_.matches(appKey), std::move(text), std::move(imageName), std::move(channels)});
}

std::vector<SocialShare::ShareSheet> SocialShare::presentedShareSheets() const
{
    std::lock_guard lock(mutex_);
    return shareSheets_.latest();
}

std::size_t SocialShare::presentedShareSheetCount() const
{
    std::lock_guard lock(mutex_);
    return shareSheets_.count();
}

} // namespace svc
