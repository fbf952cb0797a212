#pragma once

#include "core/BaseViewController.h"

#include <array>
#include <memory>
#include <string>

// One company's page; the title stays "企业详情" whatever the name. Its four section rows open
// the company's lists of the same kind.
class EntDetailViewController : public BaseViewController {
public:
    static constexpr std::array<const char*, 4> kSectionTitles{"企业风采", "热招职位", "企业攻略", "企业图集"};

    static std::shared_ptr<EntDetailViewController> create();

    const std::string& entID() const { return entID_; }
    void setEntID(std::string entID) { entID_ = std::move(entID); }
    // Kept for the screen; never shown.
    const std::string& entName() const { return entName_; }
    void setEntName(std::string name) { entName_ = std::move(name); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::string entID_;
    std::string entName_;
};
