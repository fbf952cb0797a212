/*
 * Falls back to the table's own row, header and footer heights, so that a delegate overrides only
 * those it wants to vary by row or section.
 */
#include "platform/ui/TableViewDelegate.h"

#include "platform/ui/TableView.h"

namespace ui {

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath&)
{
    return tableView.rowHeight();
}

double TableViewDelegate::tableViewHeightForHeaderInSection(TableView& tableView, int section)
{
    return tableView.automaticHeaderHeight(section);
}

double TableViewDelegate::tableViewHeightForFooterInSection(TableView& tableView, int section)
{
    return tableView.automaticFooterHeight(section);
}

} // namespace ui
