#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/services/SharePost.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServiceCall;
class TaggedRequests;

namespace ui {
class Button;
class Label;
class View;
}

// The share panel: six channels; a tap fetches the share text by `key` and posts it to that one
// channel through the social-sharing component, the WeChat channels with the saved screenshot
// where the opener asks for it. Openers set the properties below and push it; the person leaves
// it with the back item. Main thread only.
class ShareViewController : public BaseViewController {
public:
    static constexpr int kChannelTagBase = 1000;
    static constexpr const char* kCheckingText = "正在验证是否绑定手机...";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kShareTextMethod = "/inviteCode/getShareText";
    static constexpr const char* kShareContentMethod = "/inviteCode/getShareContent";
    static constexpr const char* kUploadPath = "/personal/upload/shareimage";
    static constexpr const char* kSharedPicturePath = "/touch/zt/ssshare/index/";
    static constexpr double kUploadTimeOutSeconds = 30;
    static constexpr const char* kIndividualCenter = "individualcenter";
    static constexpr const char* kSlogan = "来Corvana，实习兼职，名企校招，求职指导一站搞定，妈妈再也不用担心我找工作了";
    static constexpr const char* kFallbackText =
        "这篇文章很有看点哦，想要查看更多有意思的职场资讯，请点击链接下载Corvana客户端。";
    static constexpr const char* kAppIcon = "120x120.png";
    static constexpr const char* kShareFailedText = "分享失败";
    static constexpr const char* kSharedText = "分享成功！";
    // Below the channels: the text an opener preset.
    static constexpr int kPresetTextTag = 1100;

    static std::shared_ptr<ShareViewController> create();
    ShareViewController();
    ~ShareViewController() override;

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    // "individualcenter": the WeChat moments channel shares the slogan, the application icon and
    // the download page instead.
    const std::string& shareClass() const { return shareClass_; }
    void setShareClass(std::string shareClass) { shareClass_ = std::move(shareClass); }
    // 1: the share text is fetched by key alone and its "{0}" and "{1}" become `company` and
    // `school`; otherwise it is fetched with the user's id.
    int ifUserId() const { return ifUserId_; }
    void setIfUserId(int flag) { ifUserId_ = flag; }
    // A ready text shared in place of the fetched one; "" for none.
    const std::string& sharContent() const { return sharContent_; }
    void setSharContent(std::string content) { sharContent_ = std::move(content); }
    // 1: sharing to WeChat first uploads the saved screenshot and links to its page.
    int isUpLoadImage() const { return isUpLoadImage_; }
    void setIsUpLoadImage(int flag) { isUpLoadImage_ = flag; }
    // The share text: preset by an opener (a page's invitation text), else the first reply's.
    const std::string& inviteCode() const { return inviteCode_; }
    void setInviteCode(std::string text) { inviteCode_ = std::move(text); }
    // 0: the account's bound phone is checked at every appearance, under an overlay; any other
    // value: no check and no overlay.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }
    // The share statistic's record ({"userid", "type", "activityid", "channel"}); with
    // `isSeminar` set, a post that went out reports it with the channel's code.
    const fnd::Value& dicParama() const { return dicParama_; }
    void setDicParama(fnd::Value parameters) { dicParama_ = std::move(parameters); }
    bool isSeminar() const { return isSeminar_; }
    void setIsSeminar(bool seminar) { isSeminar_ = seminar; }
    const std::string& company() const { return company_; }
    void setCompany(std::string company) { company_ = std::move(company); }
    const std::string& school() const { return school_; }
    void setSchool(std::string school) { school_ = std::move(school); }

    // The channels in button order, and the index of the one tapped last.
    const std::vector<svc::ShareChannel>& shareList() const { return shareList_; }
    int count() const { return count_; }
    // The channel's fetch, upload or post is under way: it takes no tap.
    bool channelRunning(int index) const
    {
        return index >= 0 && index < svc::kShareChannelCount && running_[static_cast<std::size_t>(index)];
    }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // A channel button's action.
    void shareBtmClick(ui::Button& button);
    // Fetches the share text for the channel tapped last.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    // The share step for a channel whose text has come.
    void shareMethod(int index);
    // Posts to one channel; a WeChat post first sets that channel's link (`link`, else the
    // share link).
    void shareAndContentAndImage(int index, std::string text, std::optional<gfx::Image> picture,
                                 std::optional<std::string> link, bool reportsStatistic);

    // The web host with port 80, where shared screenshots have their pages.
    static std::string sharedPictureHost();
    // Puts channel `index`'s icon button (tag kChannelTagBase + index, its title taking the tap
    // too) and its title into `panel`, in rows of four from `top`; gives the title's bottom.
    static double addChannelButton(ui::View& panel, int index, double top,
                                   std::function<void(ui::Button&)> onTap);

private:
    bool onStack() const;
    void checkPhone();
    void sendShareText(int index);
    void uploadPicture(int index, std::string text);
    // An upload has ended: false when the panel has closed meanwhile.
    bool endUpload();
    void endFlow(int index);
    void hideOverlayWhenIdle();

    std::string key_;
    std::string shareClass_;
    int ifUserId_ = 0;
    std::string sharContent_;
    int isUpLoadImage_ = 0;
    int flag_ = 0;
    std::string inviteCode_;
    fnd::Value dicParama_;
    bool isSeminar_ = false;
    std::string company_;
    std::string school_;
    std::vector<svc::ShareChannel> shareList_;
    int count_ = 0;
    // Channels whose fetch, upload or post is under way take no second tap.
    std::array<bool, svc::kShareChannelCount> running_ {};
    int uploads_ = 0;
    bool askedSignIn_ = false;
    std::unique_ptr<ServiceCall> calls_;
    std::unique_ptr<TaggedRequests> requests_;
};
