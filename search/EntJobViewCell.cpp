#include "search/EntJobViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<EntJobViewCell> EntJobViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<EntJobViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

EntJobViewCell::EntJobViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto dark = gfx::Color::fromRgb255(51, 51, 51);
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    jobName_ = addCellLabel(content, { 10, 10, 185, 20 }, kJobNameFontSize, dark);
    tagImage_ = ui::ImageView::create(gfx::Rect { 195, 12, 30, 16 });
    tagImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(tagImage_);
    salary_ = addCellLabel(content, { 200, 10, 110, 20 }, 14, gfx::Color::fromRgb255(239, 44, 44), gfx::TextAlignment::Right);
    entName_ = addCellLabel(content, { 10, 33, 300, 18 }, 13, gfx::Color::fromRgb255(85, 85, 85));
    adress_ = addCellLabel(content, { 10, 53, 210, 16 }, 12, grey);
    time_ = addCellLabel(content, { 220, 53, 90, 16 }, 12, grey, gfx::TextAlignment::Right);
}
