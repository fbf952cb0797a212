#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

// A titled list of plain text rows, rebuilt each time it comes into view: the shape of the
// resume screens that only lead on to other screens. Subclasses give the rows and the taps.
class ResumeRowsScreen : public BaseViewController {
public:
    // The rows as shown, first to last.
    const std::vector<std::string>& rows() const { return rows_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    explicit ResumeRowsScreen(std::string title);

    virtual std::vector<std::string> buildRows() = 0;
    virtual void didSelectRow(int row) = 0;
    // Pushes `screen` with the tab bar hidden.
    void pushHidingTabBar(std::shared_ptr<ui::ViewController> screen);

private:
    std::vector<std::string> rows_;
};
