#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace net {
class HttpRequest;
}

// "我的简历": the web resume row and the "谁看过我" row, whose badge counts the resume views the
// user has not seen; the count is asked for on every appearance. Who viewed the resume is open
// to gold members; the others get the membership pop-up, which leads to the upgrade page.
class MyPageListViewController : public BaseViewController {
public:
    enum Section { kResumeSection = 0, kWhoSeeMeSection = 1 };
    static constexpr int kGoldTier = 2;
    // The membership query's value when it failed.
    static constexpr int kTierUnknown = 0;

    static std::shared_ptr<MyPageListViewController> create();

    // The unread badge; nothing until the view loads.
    const std::shared_ptr<ui::Button>& dot() const { return dot_; }
    // The pop-up's dimming layer while the pop-up is up, else nothing.
    const std::shared_ptr<ui::View>& checkbgview() const { return checkbgview_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the unread count; its reply sets the badge.
    void getUpdateNum();
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    // The badge keeps its state.
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // The pop-up's "看看谁看过我": the list for a gold member (the pop-up closes), else the
    // upgrade page with the pop-up left in place. Refused while a membership query runs.
    void joinVIPClick();
    // The pop-up's "返回" and a tap on its dimming layer.
    void cancelBtnClick();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void openWebResume();
    // Asks for the membership on a worker under the overlay; `apply` hears a tier of 1 or more,
    // a failed query shows the network alert.
    void askTier(void (*apply)(MyPageListViewController& self, long long tier));
    void showMemberPopup();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<ui::Button> dot_;
    std::shared_ptr<ui::View> checkbgview_;
    std::shared_ptr<net::HttpRequest> countRequest_;
    fnd::Value countBody_;
    ServiceCall calls_;
};
