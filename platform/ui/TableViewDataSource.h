#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TableView;
class TableViewCell;

enum class TableViewCellEditingStyle { None, Delete, Insert };

// Where a table's rows come from. The table asks only for sections and rows the data source
// has declared.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    // Usually a cell dequeued from the table; nothing leaves the row empty.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int /*section*/) { return std::nullopt; }
    // Rows are editable (a swipe offers to delete them) only where this says so: a data source
    // that deletes rows overrides it together with the commit below.
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // The person confirmed the edit; the data source changes its rows and tells the table
    // (deleteRowsAtIndexPaths, or reloadData).
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle, const IndexPath&) { }
};

} // namespace ui
