#pragma once

#include "platform/services/LatestRecords.h"
#include "platform/services/Secret.h"
#include "platform/services/SharePost.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The social-sharing component and its WeChat handler: its settings, the addresses handed to it,
// the activation calls and the direct posts to one platform, all recorded. There are no real
// platforms here: a post waits in a composer where the person (or a test, through the input
// face) sends it or gives up. Keys and secrets can be checked but not read back. Each record
// keeps its latest kKeptRecords entries and counts them all; of the posts, only the latest
// kKeptPictures and those still waiting keep their pictures. Safe from any thread, except where
// a method says otherwise.
class SocialShare {
public:
    static constexpr std::size_t kKeptPictures = 4;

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
    // The latest addresses, oldest first; the count is of all.
    std::vector<std::string> openedURLs() const;
    std::size_t openedURLCount() const;
    std::size_t becameActiveCount() const;
    void reset();

    // Direct posts.
    // The platform's title and its icon, a picture of the application package.
    static std::string channelTitle(ShareChannel channel);
    static std::string iconName(ShareChannel channel);
    static std::optional<gfx::Image> icon(ShareChannel channel);
    // The links WeChat chat and moments messages carry; both start as the share link of
    // setWeChatAppId and stay until set again.
    void setWeChatSessionURL(std::string url);
    void setWeChatTimelineURL(std::string url);
    std::string weChatSessionURL() const;
    std::string weChatTimelineURL() const;
    // Posts text and picture to one platform, with no share sheet, presenting the composer over
    // `from`. `completion` hears the response code once, on the main thread (200: sent). Posts
    // made while one waits queue behind it. Main thread only.
    void postShare(ShareChannel channel, std::string text, std::optional<gfx::Image> picture,
                   std::weak_ptr<ui::ViewController> from, std::function<void(int)> completion);
    // Input face: ends the waiting post with `responseCode` and shows the next. False when no
    // post waits. Main thread only.
    bool finishPost(int responseCode);
    std::optional<SharePost> waitingPost() const;
    // The latest posts, oldest first; the count is of all.
    std::vector<SharePost> posts() const;
    std::size_t postCount() const;
    // The bytes of the pictures' pixels the component holds, a picture shared by a post and its
    // record counted once.
    std::size_t pictureBytes() const;
    // Kept across reset(): the presenter belongs to the screen layer, not to a test.
    void setComposerPresenter(std::weak_ptr<ShareComposerPresenter> presenter);
    // The ready share sheet: presented over a screen with an application key, the text, a
    // package picture by name and the channels offered, in order. A person's choice on it is
    // not played here; what was presented is recorded, the key only as whether it matched.
    struct ShareSheet {
        bool appKeyMatched = false;
        std::string text;
        std::string imageName;
        std::vector<std::string> channels;
    };
    void presentShareSheet(std::string_view appKey, std::string text, std::string imageName,
                           std::vector<std::string> channels);
    // The latest, oldest first; the count is of all.
    std::vector<ShareSheet> presentedShareSheets() const;
    std::size_t presentedShareSheetCount() const;

private:
    mutable std::mutex mutex_;
    Secret appKey_;
    std::string weChatAppId_;
    Secret weChatAppSecret_;
    std::string shareURL_;
    LatestRecords<std::string> openedURLs_;
    std::size_t becameActive_ = 0;

    // A waiting post holds its own copy, picture included, whatever the record has let go.
    struct QueuedPost {
        SharePost post;
        std::weak_ptr<ui::ViewController> from;
        std::function<void(int)> completion;
    };
    void presentFront();
    // REQUIRES: mutex_ held.
    void resetPosts();
    std::string weChatSessionURL_;
    std::string weChatTimelineURL_;
    LatestRecords<SharePost> posts_;
    std::deque<QueuedPost> waiting_;
    std::uint64_t nextSerial_ = 1;
    std::weak_ptr<ShareComposerPresenter> presenter_;
    LatestRecords<ShareSheet> shareSheets_;
};

} // namespace svc
