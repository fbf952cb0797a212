#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace net {
class HttpRequest;
}

// "谁看过我": the companies that viewed the signed-in user's resume, as the service lists them
// once when the screen loads; a swipe deletes an entry once the service has confirmed it.
class WhoSeeMeVC : public BaseViewController {
public:
    static constexpr const char* kCellIdentifier = "commentCell";
    static constexpr const char* kNoDataText = "暂无企业看过我~";
    static constexpr double kRowHeight = 70;

    static std::shared_ptr<WhoSeeMeVC> create();

    // The view records shown, in the service's order.
    const std::vector<fnd::Value>& list() const { return list_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the list.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

    // The list as a reply's `data` gives it: the table reloads, the no-data text shows for an
    // empty list and hides otherwise.
    void showList(const fnd::Value& data);

private:
    void listEnded(const std::shared_ptr<net::HttpRequest>& request);
    void deleteRecord(const fnd::Value& record);
    void deleteEnded();

    std::vector<fnd::Value> list_;
    std::shared_ptr<net::HttpRequest> listRequest_;
    fnd::Value listBody_;
    std::shared_ptr<net::HttpRequest> deleteRequest_;
    // Counts deletes, so that an ended one knows whether it is still the screen's.
    std::uint64_t deleteSerial_ = 0;
};
