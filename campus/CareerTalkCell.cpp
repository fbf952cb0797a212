#include "campus/CareerTalkCell.h"

#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<CareerTalkCell> CareerTalkCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CareerTalkCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

CareerTalkCell::CareerTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    titleLabel_ = addCellLabel(content, { 10, 8, 300, 20 }, 15, gfx::Color::fromRgb255(51, 51, 51));
    timeLabel_ = addCellLabel(content, { 10, 31, 110, 16 }, 12, grey);
    areaLabel_ = addCellLabel(content, { 125, 31, 60, 16 }, 12, grey);
    schoolLabel_ = addCellLabel(content, { 190, 31, 120, 16 }, 12, grey);
}
