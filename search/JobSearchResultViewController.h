#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class RefreshView;
}

// The form search's result list: "/job/search" with the form's parameters, 20 jobs a page
// ("0"-"20", "20"-"40", ...) through the pull-up footer, each request on a worker. The first
// page always moves the window on, even when empty (it shows "没有搜到工作~"); a later empty
// page ends the list, after which a pull ends after 0.2 s without a request. A failed page
// shows the network alert, keeps the rows and asks the same window again. One page request
// at a time. A row opens the older job detail. Main thread only.
class JobSearchResultViewController : public BaseViewController {
public:
    static constexpr const char* kNoResultText = "没有搜到工作~";
    static constexpr double kExhaustedPullDelay = 0.2;

    static std::shared_ptr<JobSearchResultViewController> create();
    JobSearchResultViewController();
    ~JobSearchResultViewController() override;

    // The eight request keys; "beginIndex" and "endIndex" are rewritten while paging.
    const fnd::Value& searchParams() const { return searchParams_; }
    // REQUIRES: before the view loads.
    void setSearchParams(fnd::Value params) { searchParams_ = std::move(params); }
    // The data of the last reply; null after a failed request.
    const fnd::Value& jobSearchResultData() const { return jobSearchResultData_; }
    const std::vector<fnd::Value>& jobSearchResultList() const { return jobSearchResultList_; }
    // The first index of the last page asked by the footer (0 before any); -1 once the list
    // has ended.
    int pageIndex() const { return pageIndex_; }
    const std::shared_ptr<ui::Label>& tips() const { return NoDataTips(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Lets the pull-up footer go: no further pages for the rest of the screen's life.
    void didReceiveMemoryWarning() override;

    // The first page, under the overlay.
    void getServerData();
    // The footer's pull: the next page, or nothing at the end or while a page is on its way.
    void loadNextPage(ui::RefreshView& footer);
    void doneWithView(ui::RefreshView& view) override;
    // Opens the older job detail for the id text.
    void pushJobDetail(const std::string& jobId);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void requestPage(std::weak_ptr<ui::RefreshView> footer);
    void pageArrived(PagedWindow::Ticket ticket, const std::optional<fnd::Value>& data,
                     const std::weak_ptr<ui::RefreshView>& footer);

    fnd::Value searchParams_ = fnd::Value::object();
    fnd::Value jobSearchResultData_;
    std::vector<fnd::Value> jobSearchResultList_;
    int pageIndex_ = 0;
    PagedWindow window_ { 20, 0 };
    ServiceCall calls_;
};
