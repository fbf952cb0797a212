#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

// The daily high-pay list: one page of "/job/recommand" (the day's list, no paging), asked on
// a worker with the overlay up for the whole wait; a row opens its posting. Main thread only.
class AdvancedJobsViewController : public BaseViewController {
public:
    static std::shared_ptr<AdvancedJobsViewController> create();

    const fnd::Value& searchParams() const { return searchParams_; }
    // The last reply's data; null before it or after a failure.
    const fnd::Value& infoList() const { return infoList_; }
    const fnd::Value& jobList() const { return jobList_; }
    // 1 while a tapped job is being opened.
    int isSelected() const { return isSelected_; }

    // Opens the posting of a job item ("jobId", "jobType"); an item with only "jobId", or a bare
    // id text, opens that posting with type 0. Nothing while another job is being opened.
    void getJobDetail(const fnd::Value& job);
    // A posting to open by its id once the list has first appeared (the high-salary notice
    // hands over an expired posting this way).
    void setPendingJobId(std::string jobId) { pendingJobId_ = std::move(jobId); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void loadPage();
    void pageLoaded(const std::optional<fnd::Value>& data);

    fnd::Value searchParams_ = fnd::Value::object();
    fnd::Value infoList_;
    fnd::Value jobList_ = fnd::Value::array();
    int isSelected_ = 0;
    std::string pendingJobId_;
    ServiceCall calls_;
};
