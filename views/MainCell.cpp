/*
 * Lays out a job row of five labels at fixed frames inside a 320-point content view, which
 * create() attaches once the cell is shared.
 */
#include "views/MainCell.h"

#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<MainCell> MainCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<MainCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

MainCell::MainCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    // The columns meet without overlapping between x 10 and 310: 10 to 220 to 310 on the first
    // line, 10 to 140 to 190 to 310 on the second. Widening one label means moving its neighbour.
    jobNameLab_ = addCellLabel(content, { 10, 10, 210, 20 }, 15, dark);
    timeLab_ = addCellLabel(content, { 220, 10, 90, 20 }, 12, gfx::Color::fromRgb255(153, 153, 153), gfx::TextAlignment::Right);
    companyLab_ = addCellLabel(content, { 10, 34, 130, 18 }, 13, dark);
    locationLab_ = addCellLabel(content, { 140, 34, 50, 18 }, 13, dark);
    salaryLab_ = addCellLabel(content, { 190, 34, 120, 18 }, 13, gfx::Color::fromRgb255(239, 44, 44), gfx::TextAlignment::Right);
}
