#pragma once

#include "core/BaseViewController.h"

#include <array>
#include <memory>

// The "我" tab. Whenever it is about to be shown with nobody signed in it pushes the sign-in
// screen of the tab and sets "isFirstLogin", on which the tab frame refuses a second tap on
// the tab until another one is chosen.
class IndividualCenterViewController : public BaseViewController {
public:
    static constexpr std::array<const char*, 6> kMenuTitles{"我的简历", "会员等级", "分享给好友", "在线客服", "消息通知",
                                                            "设置"};

    static std::shared_ptr<IndividualCenterViewController> create();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    // "我的简历" opens the my-resume hub.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
