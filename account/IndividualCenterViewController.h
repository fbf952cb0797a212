#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class AlertView;
class Button;
class GestureRecognizer;
class ImageView;
class ProgressHUD;
class TableViewCell;
class View;
} // namespace ui

class IndividualCenterCell;

// The "我" tab: the cover, the avatar, the name with the member icon, the bound phone, the three
// counters and the menu. Each appearance refreshes them from the service for the user signed in
// then; signed out, it pushes the sign-in screen of the tab instead and sets "isFirstLogin", on
// which the tab frame refuses a second tap on the tab until another one is chosen. The avatar can
// be viewed, replaced by a picked picture (uploaded at once) or restored to the default.
//
// Replies and worker results apply on the main thread, only while the screen exists and only
// while the user they were asked for is still the one signed in. Main thread only.
class IndividualCenterViewController : public BaseViewController,
                                       public ui::ActionSheetDelegate,
                                       public ui::ImagePickerControllerDelegate {
public:
    static constexpr std::array<const char*, 6> kMenuTitles{"我的简历", "会员等级", "分享给好友", "在线客服", "消息通知",
                                                            "设置"};
    static constexpr std::array<const char*, 6> kMenuIcons{"icon_s_resume", "icon_member", "icon_s_share",
                                                           "icon_s_suggestion", "icon_mssage", "icon_s_set"};
    static constexpr const char* kChangeAvatarTitle = "更换头像";
    static constexpr const char* kMemberTitle = "会员等级";
    static constexpr const char* kUnboundText = "未绑定账号，快去绑定吧~";
    static constexpr const char* kUpgradeText = "我要升级";
    static constexpr const char* kNetworkText = "请检查网络连接！";
    static constexpr const char* kCheckKey = "isCheck";
    static constexpr const char* kHotIconCloseKey = "HotIconClose";
    static constexpr const char* kPickedAvatarKey = "headimagemodify.png";
    static constexpr const char* kPickedAvatarFile = "headimagemodify.png";
    // Counter labels over the three counter buttons (tags 1 to 3).
    static constexpr int kFollowCountTag = 100;
    static constexpr int kFavouriteCountTag = 101;
    static constexpr int kApplyCountTag = 102;
    // Markers: the unused one over "在线客服", unread messages, changed applications, resume views.
    static constexpr int kServiceMarkerTag = 200;
    static constexpr int kMessageMarkerTag = 201;
    static constexpr int kApplyMarkerTag = 202;
    static constexpr int kViewerMarkerTag = 203;
    static constexpr int kHotTag = 300;
    // Sheets and alerts.
    static constexpr int kAvatarSheetTag = 1;
    static constexpr int kPhotoSheetTag = 2;
    static constexpr int kSaveSheetTag = 3;
    static constexpr int kCoverSheetTag = 4;
    static constexpr int kBindAlertTag = 102;
    static constexpr int kRestoreAlertTag = 103;
    // The avatar viewer's picture inside its black backdrop.
    static constexpr int kViewerImageTag = 1;
    static constexpr double kHeadRowHeight = 313;

    static std::shared_ptr<IndividualCenterViewController> create();
    IndividualCenterViewController();
    ~IndividualCenterViewController() override;

    // Counter texts: the text itself below 1000, else "999+".
    static std::string countText(const fnd::Value& count);
    // The favourites label: the sum of the three counts, "999+" from 1000.
    static std::string sumText(const fnd::Value& collections, const fnd::Value& invitations, const fnd::Value& reminders);
    // A phone account's name without a shown name: the first four characters, "****", then
    // whatever follows the seventh (UTF-16 units; a short name keeps what it has).
    static std::string maskedUserName(const std::string& userName);
    // The name line of a user record; `qqNickName` for a QQ account without a shown name.
    static std::string displayName(const fnd::Value& record, const std::string& qqNickName);
    // "<n>.jpg" for a `background` that reads as an integer from 1 to 12 ("5", "5.jpg"); else
    // "1.jpg".
    static std::string coverName(const fnd::Value& background);

    const std::vector<std::string>& list() const { return list_; }
    const std::string& isVip() const { return isVip_; }
    const std::optional<std::string>& phoneNo() const { return phoneNo_; }
    const std::shared_ptr<ui::ImageView>& headView() const { return headView_; }
    const std::shared_ptr<ui::ImageView>& userHeadImageView() const { return userHeadImageView_; }
    const std::shared_ptr<ui::Label>& userName() const { return userName_; }
    const std::shared_ptr<ui::Label>& bindingAccount() const { return bindingAccount_; }
    const std::shared_ptr<ui::ImageView>& bindingIcon() const { return bindingIcon_; }
    const std::shared_ptr<ui::ImageView>& vipIcon() const { return vipIcon_; }
    const std::shared_ptr<ui::Label>& vipLabel() const { return vipLabel_; }
    const std::shared_ptr<ui::ProgressHUD>& finishHUD() const { return finishHUD_; }
    // The cover picture's name now showing.
    const std::string& coverShown() const { return coverShown_; }
    // The label or marker of that tag; nothing before the view has loaded.
    std::shared_ptr<ui::Label> countLabel(int tag) const;
    std::shared_ptr<ui::Button> marker(int tag) const;

    // Exchanges of each appearance, for `userId`.
    void getCurrentVersion();
    void getUserOperaData(const std::string& userId);
    void getMessageCount(const std::string& userId);
    void getVip(const std::string& userId);
    // The "在线客服" row: the phone check on a worker, then the binding alert or the service page.
    void getOnlineChatURL(const std::string& userId);

    void setUserInfo();
    void setUserHeadImage();
    // Points: the width of `text` in Helvetica 18 within 200.
    static double calculateLabelSize(const std::string& text);

    void commonBtnClick(int tag);
    void editDataBtnClick();
    void bindingTapAction();
    void backgroundImageChange();

    // The avatar: its sheet, the viewer, a new picture and the default.
    void userHeadImageDidClicked();
    void takePhoto();
    void LocalPhoto();
    void saveEditing();
    void deleteHeadImage();
    void gotoDeleteHeadImage();
    void hideImage(const std::shared_ptr<ui::View>& backdrop);
    void saveActionSheet(ui::GestureRecognizer& press);
    void saveImageToPhotos(const gfx::Image& image);
    void initProgressHUD();
    void showProgressWithCustomView();
    // tmp joined with "headimagemodify.png".
    static std::filesystem::path GetTempPath();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didSignInFromBindOverlay() override;

    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<IndividualCenterViewController> self();
    void initUserInfoView();
    void initCounters();
    std::shared_ptr<ui::TableViewCell> headCell();
    void refresh();
    void resetSignedOutViews();
    void showTimeOutAlert();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void pushBinding();
    void showSheet(int tag, std::vector<std::string> buttons);
    void showViewer();
    void openPicker(int source);
    void endDeleteOverlay(const std::string& text);
    // The block-client reply or failure of an exchange asked for `userId` is wanted only while
    // this screen exists and `userId` is still the one signed in.
    static bool stillFor(const std::string& userId);

    std::vector<std::string> list_;
    std::vector<std::string> btnTitle_;
    std::string isVip_ = "0";
    std::optional<std::string> phoneNo_;
    std::shared_ptr<ui::AlertView> timeOutAlert_;
    std::shared_ptr<ui::ImageView> headView_;
    std::shared_ptr<ui::View> userHeadView_;
    std::shared_ptr<ui::ImageView> userHeadImageView_;
    std::shared_ptr<ui::Label> userName_;
    std::shared_ptr<ui::Label> bindingAccount_;
    std::shared_ptr<ui::ImageView> bindingIcon_;
    std::shared_ptr<ui::ImageView> vipIcon_;
    std::shared_ptr<ui::Label> vipLabel_;
    std::shared_ptr<ui::ImageView> hot_;
    std::shared_ptr<ui::ProgressHUD> finishHUD_;
    std::shared_ptr<ui::TableViewCell> headCell_;
    std::string coverShown_;
    // Where the avatar sits on the window while the viewer shows.
    gfx::Rect avatarPlace_;

    ServiceCall calls_;
    // The restore request in flight and the body it carries, for its traffic record.
    std::shared_ptr<net::HttpRequest> restore_;
    fnd::Value restoreBody_;
};
