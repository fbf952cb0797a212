/*
 * Passes the reuse identifier to a default-style cell; className reads it back.
 */
#include "views/InfiniteTreeBaseCell.h"

InfiniteTreeBaseCell::InfiniteTreeBaseCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}
