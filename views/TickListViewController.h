#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class TableView;
}

// A short plain list of options, the chosen one ticked ("ico_slc"). A tap hands the option to
// the subclass's receiver and closes the screen; without a receiver a tap does nothing.
// Rows are {"title", "isSelect", ...}. Main thread only.
class TickListViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1000;
    static constexpr int kTickTag = 1001;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void PopViewController();
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    explicit TickListViewController(fnd::Value rows);

    const fnd::Value& rows() const { return rows_; }
    // Ticks `row` alone (none for a row that is not there) and redraws a shown list.
    void markRow(long long row);
    // The white list without separators over `frame` of the screen's view.
    void addTable(const gfx::Rect& frame, ui::Autoresizing autoresizing = ui::Autoresizing::None);
    // Hands the option of `row` to the receiver; false when there is none.
    virtual bool handChoice(int row) = 0;

private:
    fnd::Value rows_;
    std::shared_ptr<ui::TableView> tableView_;
};
