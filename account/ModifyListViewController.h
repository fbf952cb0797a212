#pragma once

#include "core/BaseViewController.h"

#include <memory>

// "安全隐私": one row, "修改密码", which opens the change-password screen. The navigation bar
// keeps its standard back button. Main thread only.
class ModifyListViewController : public BaseViewController {
public:
    static std::shared_ptr<ModifyListViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
