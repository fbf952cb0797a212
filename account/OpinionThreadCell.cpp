/*
 * Lays out a fixed-height list row once, in the constructor, and leaves only the two texts to
 * change, so fill() on a reused cell needs no layout work.
 */
#include "account/OpinionThreadCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "views/CellLabel.h"

std::shared_ptr<OpinionThreadCell> OpinionThreadCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<OpinionThreadCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

OpinionThreadCell::OpinionThreadCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const double width = ui::Screen::main().bounds().width();
    setFrame({0, 0, width, kRowHeight});
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    textLabel()->setTextColor(dark);
    // The content view is used here before the cell is shared, which is why create() asks for it
    // once more; build cells through create().
    auto& content = *contentView();
    // Half a point thick at y 59, inside the 60-point row; the labels end at 55 and stay clear of
    // it.
    auto line = ui::View::create({0, kRowHeight - 1, width, 0.5});
    line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    content.addSubview(line);
    nameLab_ = addCellLabel(content, {15, 5, 290, 30}, 14, dark);
    contentLab_ = addCellLabel(content, {15, 35, 290, 20}, 13, gfx::Color::fromRgb255(153, 153, 153));
}

void OpinionThreadCell::fill(const std::string& replyUserName, const std::string& replyContent)
{
    nameLab_->setText(replyUserName);
    contentLab_->setText(replyContent);
}
