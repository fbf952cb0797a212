/*
 * Queues direct posts and shows them one at a time. postShare records a post and adds it to
 * waiting_, presenting it at once only if nothing waited before; finishPost takes the front post
 * off, writes the response code into its record and presents the next. The record and the queue
 * hold separate copies, tied by the serial number. State is read and changed under mutex_, but the
 * presenter and the completions are called with it released, so they may call back into this
 * class.
 */
#include "platform/foundation/Bundle.h"
#include "platform/services/SocialShare.h"

#include <algorithm>
#include <array>

namespace svc {

namespace {

struct ChannelFacts {
    const char* title;
    const char* icon;
};

// Indexed by the value of ShareChannel, so the rows must stay in the enum's order. A channel
// counted in kShareChannelCount without a row would get null pointers here, which cannot be turned
// into a std::string.
constexpr std::array<ChannelFacts, kShareChannelCount> kChannels { {
    { "新浪微博", "share_sina" },
    { "腾讯微博", "share_tencent" },
    { "邮件", "share_email" },
    { "短信", "share_sms" },
    { "微信", "share_wechat" },
    { "朋友圈", "share_moments" },
} };

const ChannelFacts& factsOf(ShareChannel channel)
{
    return kChannels[static_cast<std::size_t>(channel)];
}

bool isWeChat(ShareChannel channel)
{
    return channel == ShareChannel::WeChatSession || channel == ShareChannel::WeChatTimeline;
}

} // namespace

std::string SocialShare::channelTitle(ShareChannel channel)
{
    return factsOf(channel).title;
}

std::string SocialShare::iconName(ShareChannel channel)
{
    // The table holds names without extension because icon() passes the extension separately; here
    // "share_sms" becomes "share_sms.png".
    return std::string(factsOf(channel).icon) + ".png";
}

std::optional<gfx::Image> SocialShare::icon(ShareChannel channel)
{
    const auto path = fnd::Bundle::main().pathForResource(factsOf(channel).icon, "png");
    return path ? gfx::Image::fromFile(*path) : std::nullopt;
}

void SocialShare::setWeChatSessionURL(std::string url)
{
    std::lock_guard lock(mutex_);
    weChatSessionURL_ = std::move(url);
}

void SocialShare::setWeChatTimelineURL(std::string url)
{
    std::lock_guard lock(mutex_);
    weChatTimelineURL_ = std::move(url);
}

std::string SocialShare::weChatSessionURL() const
{
    std::lock_guard lock(mutex_);
    return weChatSessionURL_;
}

std::string SocialShare::weChatTimelineURL() const
{
    std::lock_guard lock(mutex_);
    return weChatTimelineURL_;
}

void SocialShare::postShare(ShareChannel channel, std::string text, std::optional<gfx::Image> picture,
                            std::weak_ptr<ui::ViewController> from, std::function<void(int)> completion)
{
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        SharePost post;
        post.serial = nextSerial_++;
        post.channel = channel;
        post.text = std::move(text);
        post.picture = std::move(picture);
        if (isWeChat(channel))
            post.link = channel == ShareChannel::WeChatSession ? weChatSessionURL_ : weChatTimelineURL_;
        first = waiting_.empty();
        // The queue takes a copy, so the record's move below and its later loss of the picture
        // leave the waiting post whole.
        waiting_.push_back({ post, std::move(from), std::move(completion) });
        posts_.add(std::move(post));
        // A decoded screenshot is megabytes: only the latest posts' pictures stay recorded.
        std::size_t newer = 0;
        // Walks from the newest record back. With six records the newest four keep their pictures
        // and the two oldest lose theirs.
        for (auto recorded = posts_.rbegin(); recorded != posts_.rend(); ++recorded) {
            if (newer++ >= kKeptPictures)
                recorded->picture.reset();
        }
    }
    if (first)
        presentFront();
}

bool SocialShare::finishPost(int responseCode)
{
    std::function<void(int)> completion;
    std::shared_ptr<ShareComposerPresenter> presenter;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty())
            return false;
        const auto serial = waiting_.front().post.serial;
        completion = std::move(waiting_.front().completion);
        waiting_.pop_front();
        // Finds no match if the record has already let this post go; the completion still hears
        // the code.
        for (auto& post : posts_)
            if (post.serial == serial)
                post.responseCode = responseCode;
        presenter = presenter_.lock();
        // Decided before the completion runs. A completion that posts again into an empty queue
        // has postShare present that post, and a later check here would present it a second time.
        more = !waiting_.empty();
    }
    if (presenter)
        presenter->dismissComposer();
    if (completion)
        completion(responseCode);
    if (more)
        presentFront();
    return true;
}

void SocialShare::presentFront()
{
    std::shared_ptr<ShareComposerPresenter> presenter;
    std::shared_ptr<ui::ViewController> from;
    std::optional<SharePost> post;
    {
        std::lock_guard lock(mutex_);
        presenter = presenter_.lock();
        // Without a presenter the post stays at the front, where finishPost can still end it.
        if (!presenter || waiting_.empty())
            return;
        // Null when the screen has gone in the meantime; the presenter is called all the same.
        from = waiting_.front().from.lock();
        post = waiting_.front().post;
    }
    presenter->presentComposer(from, *post);
}

std::optional<SharePost> SocialShare::waitingPost() const
{
    std::lock_guard lock(mutex_);
    if (waiting_.empty())
        return std::nullopt;
    return waiting_.front().post;
}

std::vector<SharePost> SocialShare::posts() const
{
    std::lock_guard lock(mutex_);
    return posts_.latest();
}

std::size_t SocialShare::postCount() const
{
    std::lock_guard lock(mutex_);
    return posts_.count();
}

std::size_t SocialShare::pictureBytes() const
{
    std::lock_guard lock(mutex_);
    std::vector<const gfx::Image::Pixels*> counted;
    std::size_t bytes = 0;
    auto count = [&](const std::optional<gfx::Image>& picture) {
        // Pictures are told apart by the address of their pixels, not by content, so copies
        // sharing one buffer count once.
        if (!picture || std::find(counted.begin(), counted.end(), &picture->pixels()) != counted.end())
            return;
        counted.push_back(&picture->pixels());
        bytes += picture->pixels().size() * sizeof(gfx::Image::Pixels::value_type);
    };
    for (const auto& post : posts_)
        count(post.picture);
    for (const auto& waiting : waiting_)
        count(waiting.post.picture);
    return bytes;
}

void SocialShare::setComposerPresenter(std::weak_ptr<ShareComposerPresenter> presenter)
{
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

// Drops waiting posts without calling their completions. Serials can restart at 1 only because the
// record and the queue are emptied together; a leftover record could otherwise match a new post's
// serial.
void SocialShare::resetPosts()
{
    weChatSessionURL_.clear();
    weChatTimelineURL_.clear();
    posts_.clear();
    waiting_.clear();
    nextSerial_ = 1;
}

} // namespace svc
