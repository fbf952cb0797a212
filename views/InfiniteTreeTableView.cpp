/*
 * Builds a plain-style table that counts as level 0 until the tree assigns another level.
 */
#include "views/InfiniteTreeTableView.h"

std::shared_ptr<InfiniteTreeTableView> InfiniteTreeTableView::create(const gfx::Rect& frame)
{
    return std::make_shared<InfiniteTreeTableView>(frame);
}

InfiniteTreeTableView::InfiniteTreeTableView(const gfx::Rect& frame)
    : ui::TableView(frame, ui::TableViewStyle::Plain)
{
}
