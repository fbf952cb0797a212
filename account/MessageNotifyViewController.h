#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

// The list of the system messages addressed to the signed-in user, twenty at a time. Each
// appearance reloads the first page; the footer appends the next. A message about
// applications opens the application records, a plain notice is only marked read, any other
// opens its detail. Main thread only.
class MessageNotifyViewController : public BaseViewController {
public:
    static constexpr int kLoadIndex = 20;
    static constexpr const char* kNoDataText = "暂无消息通知";

    static std::shared_ptr<MessageNotifyViewController> create();
    ~MessageNotifyViewController() override;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Reloads from the first window.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks the service for the next window of the list; nothing while one is out or once
    // every message is shown.
    void getSysMsgList(const std::string& userId);
    // The footer's pull: the next window.
    void BdhDtmIShZYWTJbd() override;

    const std::vector<fnd::Value>& msgList() const { return msgList_; }
    // The window the next request asks for.
    PagedWindow::Window window() const { return window_.next(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void listEnded(PagedWindow::Ticket ticket, net::HttpRequest& request);
    void showPage(const PagedWindow::Window& asked, const fnd::Value& messages, long long total);
    void cancelList();
    // Marks the message read on a worker, then runs `then` on the main thread.
    void markRead(const std::string& messageId, std::function<void(MessageNotifyViewController&)> then);
    void markReadInList(const std::string& messageId);
    void pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<fnd::Value> msgList_;
    long long total_ = 0;
    PagedWindow window_{kLoadIndex, 1};
    std::shared_ptr<net::HttpRequest> listRequest_;
    ServiceCall calls_;
};
