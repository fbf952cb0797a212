#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class TaggedRequests;

namespace ui {
class SegmentedControl;
}

// The assessment centre: the six assessments, and the signed-in user's finished reports from the
// service. A row opens the assessment's introduction or the report's screen. Main thread only.
class JobExamViewController : public BaseViewController {
public:
    static constexpr const char* kReportListMethod = "/tec/reportList";
    static constexpr int kReportListTag = 1;
    static constexpr int kAssessmentsSegment = 0;
    static constexpr int kReportsSegment = 1;

    static std::shared_ptr<JobExamViewController> create();
    JobExamViewController();
    ~JobExamViewController() override;

    // 1: the centre opens on the user's reports and asks for them at once.
    int isDisplayResult() const { return isDisplayResult_; }
    void setIsDisplayResult(int display) { isDisplayResult_ = display; }
    // The listed report records, in reply order: "hasReport" true and a type of 1 to 6.
    const std::vector<fnd::Value>& resultList() const { return resultList_; }
    const std::shared_ptr<ui::SegmentedControl>& segment() const { return segment_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden; back from the sign-in
    // it asked for, a signed-in user's reports load.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void segmentChange();
    // Asks the service for the user's reports; a new request replaces the one on its way.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    bool showsReports() const;
    // The reports for a signed-in user; the sign-in screen otherwise.
    void loadReports();

    int isDisplayResult_ = 0;
    std::vector<fnd::Value> resultList_;
    std::shared_ptr<ui::SegmentedControl> segment_;
    std::unique_ptr<TaggedRequests> requests_;
    // The sign-in was asked for (or is due once the centre is on screen) instead of the reports.
    bool askedSignIn_ = false;
    bool signInDue_ = false;
};
