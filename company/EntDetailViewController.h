#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ServiceCall;

namespace ui {
class Button;
class ImageView;
class TextView;
} // namespace ui

// One company's page: its header picture and description, four section rows that open the
// company's lists of the same kind with a red count of unread news on each, and a right item
// that subscribes to the company ("订阅") or cancels ("已订阅"). The title stays "企业详情"
// whatever the name. Every appearance fetches the company again. Main thread only.
class EntDetailViewController : public BaseViewController {
public:
    static constexpr std::array<const char*, 4> kSectionTitles{"企业风采", "热招职位", "企业攻略", "企业图集"};
    static constexpr std::array<const char*, 4> kSectionIcons{"icon_qiyefengcai", "icon_rezhaozhiwei",
                                                               "icon_qiyegonglue", "icon_qiyetuji"};
    static constexpr const char* kCellIdentifier = "entCell";
    static constexpr int kBadgeTag = 701;
    static constexpr double kHeadHeight = 150;
    static constexpr double kTextTop = 150;
    static constexpr double kTextHeight = 99;
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<EntDetailViewController> create();
    EntDetailViewController();
    ~EntDetailViewController() override;

    const std::string& entID() const { return entID_; }
    void setEntID(std::string entID) { entID_ = std::move(entID); }
    // Kept for the screen; never shown.
    const std::string& entName() const { return entName_; }
    void setEntName(std::string name) { entName_ = std::move(name); }
    // 1 once the description section is laid out or the student has acted on the screen; later
    // replies then leave the section where it is.
    int flag() const { return flag_; }
    const std::vector<fnd::Value>& unReadList() const { return unReadList_; }

    const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
    const std::shared_ptr<ui::TextView>& entTextContent() const { return entTextContent_; }
    // Nothing until a description has been laid out; removed from the screen once expanded.
    const std::shared_ptr<ui::Button>& moreBtn() const { return moreBtn_; }
    const std::shared_ptr<ui::ImageView>& shadowView() const { return shadowView_; }

    // The badge text of section row `row` for these counters; "" when no badge shows.
    static std::string badgeText(const std::vector<fnd::Value>& unread, int row);

    void viewDidLoad() override;
    // Shows the navigation bar and fetches the company, the overlay up.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "/partTime/entDetail" for the company.
    void BdhDtmIShZYWTJbd() override;
    // "/like/entMsgCnt": the unread counts of the four kinds.
    void CheckUnreadMessage();
    // "查看更多": the description grows to its whole text when that needs more room.
    void moreBtnClick();
    // Signed out: the sign-in screen. Else subscribes or cancels, by the item's title.
    void rightNavItemClicked() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void sendDetail(bool withOverlay);
    void handleDetail(const fnd::Value& data);
    void layoutDescription(const std::optional<std::string>& description);
    void setContentHeightToTable();
    void subscribe(bool cancel);
    std::string rightTitle() const;

    std::string entID_;
    std::string entName_;
    int flag_ = 0;
    std::vector<fnd::Value> unReadList_;
    std::shared_ptr<ui::ImageView> headImage_;
    std::shared_ptr<ui::TextView> entTextContent_;
    std::shared_ptr<ui::Button> moreBtn_;
    std::shared_ptr<ui::ImageView> shadowView_;
    std::unique_ptr<ServiceCall> calls_;
};
