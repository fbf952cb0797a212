#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpRequest;
}

class CareerTalkCell;

// The part-time travel jobs, 20 at a time: the pull-up footer asks for the next window, the
// pull-down header starts again from the first; a row opens the job's detail. One load is in
// flight at a time, and a reply for a window that a pull-down replaced is ignored. No screen
// opens it. Main thread only; no reply reaches a screen that has left.
class PartTravelListViewController : public BaseViewController {
public:
    static constexpr const char* kMethod = "/travel/jobRecoSearch";
    static constexpr const char* kNoDataText = "暂无兼职旅游信息~";
    static constexpr double kRowHeight = 60;
    // The location marker each row adds to its content view once.
    static constexpr int kLocationTag = 1410;

    static std::shared_ptr<PartTravelListViewController> create();
    PartTravelListViewController();
    ~PartTravelListViewController() override;

    // The jobs loaded so far, in reply order.
    const fnd::Value& list() const { return list_; }
    // The window the next load asks for.
    PagedWindow::Window window() const { return window_.next(); }
    bool loading() const { return window_.loading(); }

    // Fills a row with a job: every text, the narrowed time and moved area, one marker.
    static void fillTravelCell(CareerTalkCell& cell, const fnd::Value& job);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Sends the request for the current window (the pull-up footer's next page).
    void BdhDtmIShZYWTJbd() override;
    // The pull-down header, kept in the base screen's header slot.
    void addHeader();
    // The pull-down: the first window again, the old rows gone.
    void refresh();

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void cancelRequest();

    PagedWindow window_ { 20, 1 };
    fnd::Value list_ = fnd::Value::array();
    std::shared_ptr<net::HttpRequest> request_;
    std::optional<PagedWindow::Ticket> ticket_;
    fnd::Value sentBody_;
};
