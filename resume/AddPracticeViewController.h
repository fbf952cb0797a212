#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

// The practice kind menu: the five kinds of in-school practice entry, each opening its editor
// in add mode. It keeps no entry and sends nothing. Main thread only.
class AddPracticeViewController : public BaseViewController {
public:
    static std::shared_ptr<AddPracticeViewController> create();
    AddPracticeViewController();

    void setNavTitle(const std::string& title) { setTitle(title); }
    // "学生会", "社团", "班级", "证书", "获奖": the kind is the row plus one.
    const std::vector<std::string>& addList() const { return addList_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::vector<std::string> addList_;
};
