#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

namespace svc {

// The six platforms the social-sharing component posts to, in the order share panels list them.
enum class ShareChannel { SinaWeibo, TencentWeibo, Email, Sms, WeChatSession, WeChatTimeline };

inline constexpr int kShareChannelCount = 6;
// The response code of a post that went out.
inline constexpr int kSharePostSucceeded = 200;
// The response code of a post the person gave up on.
inline constexpr int kSharePostCancelled = 400;

// One direct post, as the component received it.
struct SharePost {
    std::uint64_t serial = 0;
    ShareChannel channel = ShareChannel::SinaWeibo;
    std::string text;
    std::optional<gfx::Image> picture;
    // The WeChat link in force when the post was made; "" for the other channels.
    std::string link;
    // How it ended; nothing while it waits for the person.
    std::optional<int> responseCode;
};

// Shows a post for the person to send or give up on, and takes it away again. The screen layer
// installs one; without it posts only wait for the input face. Main thread only.
class ShareComposerPresenter {
public:
    virtual ~ShareComposerPresenter() = default;
    // `from` may be null or off screen: the presenter then shows nothing.
    virtual void presentComposer(const std::shared_ptr<ui::ViewController>& from, const SharePost& post) = 0;
    virtual void dismissComposer() = 0;
};

} // namespace svc
