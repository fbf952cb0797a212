#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TableView;
class TableViewCell;
class View;

// Shapes a table's rows and hears what a person does with them. Every method is optional;
// the defaults take the table's own settings. It also hears the table's scrolling.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Points. By default the table's row height.
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // Points. By default the table's section header height when the section has a title or
    // a header view, else none (plain) or the grouped gap.
    virtual double tableViewHeightForHeaderInSection(TableView& tableView, int section);
    virtual double tableViewHeightForFooterInSection(TableView& tableView, int section);
    // Nothing shows the section's title, if any.
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int /*section*/) { return nullptr; }

    // Just before a cell comes into view.
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) { }

    // The row a tap selects: the tapped one, another, or nothing to select none.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) { }

    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return "Delete";
    }
    // Around a swipe that shows a row's delete button.
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView&, const std::optional<IndexPath>&) { }
};

} // namespace ui
