#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

// The favourites hub: one row for each list of kept items (favourites, career-talk reminders,
// invitations), each pushing its list. Loads nothing. Main thread only.
class CollectionRecordsViewController : public BaseViewController {
public:
    static std::shared_ptr<CollectionRecordsViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below hides.
    void viewWillAppear(bool animated) override;

    const std::vector<std::string>& labArr() const { return labArr_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::vector<std::string> iconArr_;
    std::vector<std::string> labArr_;
};
