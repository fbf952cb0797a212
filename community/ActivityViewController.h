#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class Label;
}

class TaggedRequests;

// The activity zone: the service's activities as cards, ten at a time. The pull-up footer asks
// for the next window while pages bring rows; the pull-down header starts over with an empty
// list. A tapped card routes its link. One load is in flight at a time and only the reply to
// the window last asked counts. Main thread only; no reply reaches a screen that has left.
class ActivityViewController : public BaseViewController {
public:
    static constexpr const char* kMethod = "/travel/activityList";
    static constexpr int kPageSize = 10;
    static constexpr double kFooterHeight = 40;

    static std::shared_ptr<ActivityViewController> create();
    ActivityViewController();
    ~ActivityViewController() override;

    // Points: the description's height, 14 pt wrapped at 284.
    static double descriptionHeight(const fnd::Value& activity);
    // 220 + the smaller of the description's height + 10 and 50.
    static double rowHeightFor(const fnd::Value& activity);

    const std::vector<fnd::Value>& list() const { return list_; }
    // The window the next load asks for.
    PagedWindow::Window window() const { return window_.next(); }
    bool loading() const { return window_.loading(); }
    const std::shared_ptr<ui::Label>& lableFooter() const { return lableFooter_; }
    // The pull-up footer is on the table: the list has not ended.
    bool hasPullUp() const;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the current window, unless a load is out or the list has ended.
    void BdhDtmIShZYWTJbd() override;
    // The pull-down header, kept in the base screen's header slot.
    void addHeader();
    // The pull-down: the first window again, the old rows gone at once.
    void refresh();
    // The footer text, and the pull-up footer added (a page with rows) or removed (an empty one).
    void initLableFooter(bool empty);

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // Ends both pull controls' refreshing at the next turn of the main loop.
    void endRefreshing();

    std::vector<fnd::Value> list_;
    PagedWindow window_{kPageSize, 1};
    std::optional<PagedWindow::Ticket> ticket_;
    std::unique_ptr<TaggedRequests> requests_;
    std::shared_ptr<ui::Label> lableFooter_;
};
