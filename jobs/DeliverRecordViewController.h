#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// "投递记录": the signed-in student's applications with their states, paged by the pull-up
// footer (0-20, then 21-40, 41-60, ...). Only gold members, or an opener that sets
// isFreeCheck, see the states; others see "查看投递状态", which offers the membership. The list
// and the tier are read on a worker under the overlay and applied on the main thread; every
// appearance reloads the first window. Main thread only.
class DeliverRecordViewController : public BaseViewController {
public:
    static constexpr const char* kEmptyText = "暂无投递记录";
    static constexpr const char* kCheckStateTitle = "查看投递状态";

    static std::shared_ptr<DeliverRecordViewController> create();
    // Takes the signed-in user of this moment for the screen's whole life; with nobody signed
    // in the screen asks nothing and shows kEmptyText.
    DeliverRecordViewController();

    // 1: the states show whatever the member's tier (opened from a gold member's success panel).
    long long isFreeCheck() const { return isFreeCheck_; }
    void setIsFreeCheck(long long isFreeCheck) { isFreeCheck_ = isFreeCheck; }

    // The state text of a record's jobInfo.applyState (missing or unreadable reads as 0).
    static std::string stateText(const fnd::Value& record);
    // The posting type a record's jobType opens: 2 → 1, 3 → 2, any other its own value.
    static long long postingType(long long jobType);
    // What the row's state button reads under the current tier.
    std::string stateTitle(const fnd::Value& record) const;

    // The tier read at the last appearance: 2 gold, 1 white, 0 unknown.
    long long isVip() const { return isVip_; }
    const fnd::Value& searchParams() const { return searchParams_; }
    const std::vector<fnd::Value>& list() const { return list_; }
    const std::shared_ptr<ui::Label>& tips() const { return tips_; }
    const std::shared_ptr<ui::RefreshView>& recordsFooter() const { return recordsFooter_; }
    // The dimming layer of the membership panel; null while the panel is not shown.
    const std::shared_ptr<ui::View>& checkbgview() const { return checkbgview_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Empties the list and loads the first window and the tier again.
    void viewDidAppear(bool animated) override;

    // The footer was pulled: the next window, unless the list has ended or a page is on its way.
    void loadNextWindow();
    // A state button: reads the tier on a worker; anything but gold shows the membership panel.
    void checkStateBtnClick();
    void cancelBtnClick();
    // "查看投递跟踪": the member-upgrade page (the panel stays), or only closes the panel for a
    // gold tier.
    void joinVIPClick();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    struct FirstWindow {
        std::optional<fnd::Value> data;
        long long tier = 0;
    };

    void getServerData();
    void firstWindowLoaded(PagedWindow::Ticket ticket, FirstWindow loaded);
    void nextWindowLoaded(PagedWindow::Ticket ticket, const std::optional<fnd::Value>& data);
    void updateTable();
    void endFooterAfter(double seconds);
    void setWindow(const PagedWindow::Window& window);
    void push(std::shared_ptr<ui::ViewController> screen);

    long long isFreeCheck_ = 0;
    long long isVip_ = 0;
    std::optional<std::string> userId_;
    fnd::Value searchParams_;
    fnd::Value userApplyList_;
    std::vector<fnd::Value> list_;
    PagedWindow window_{20, 1, 0};
    std::shared_ptr<ui::RefreshView> recordsFooter_;
    std::shared_ptr<ui::Label> tips_;
    std::shared_ptr<ui::View> checkbgview_;
    ServiceCall calls_;
};
