#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

// The signed-in user's feedback threads with customer service, ten at a time: each appearance
// reloads the first ten, the footer appends the next. A row opens its conversation.
// Main thread only.
class MyOpinionViewController : public BaseViewController {
public:
    static constexpr int kPageSize = 10;
    // Two lines, broken by characters at the table's width.
    static constexpr const char* kNoDataText =
        "       暂无反馈信息,                                             您宝贵的意见，是我们不断前进的方向!";

    static std::shared_ptr<MyOpinionViewController> create();
    ~MyOpinionViewController() override;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Reloads from the first window.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the next window; nothing while one is out.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    const std::vector<fnd::Value>& opinionList() const { return opinionList_; }
    PagedWindow::Window window() const { return window_.next(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void listEnded(const std::shared_ptr<net::HttpRequest>& request);
    void cancelList();

    std::vector<fnd::Value> opinionList_;
    PagedWindow window_{kPageSize, 1};
    std::shared_ptr<net::HttpRequest> listRequest_;
    PagedWindow::Ticket listTicket_ = 0;
    fnd::Value listBody_;
};
