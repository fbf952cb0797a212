#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class ServiceCall;

namespace ui {
class Button;
}

// "关注企业": the companies the signed-in student follows, each with its follow button; a row
// opens the company, the right item "关注" the follow screen. Loaded again on every appearance
// and after every follow-button tap. Main thread only.
class MyBookListViewController : public BaseViewController {
public:
    static constexpr const char* kCellIdentifier = "BookCell";

    static std::shared_ptr<MyBookListViewController> create();
    MyBookListViewController();
    ~MyBookListViewController() override;

    // The followed companies (subscriptions of kind 4), in reply order.
    const std::vector<fnd::Value>& list() const { return list_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Empties the list and asks for it again.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "/ent/mySubList".
    void BdhDtmIShZYWTJbd() override;
    // The follow button of the row showing `button`.
    void BookBtnClick(ui::Button& button);
    // Pushes the follow screen.
    void rightNavItemClicked() override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void reload();
    void push(std::shared_ptr<ui::ViewController> screen);

    std::vector<fnd::Value> list_;
    std::unique_ptr<ServiceCall> calls_;
};
