/*
 * Builds a fixed row once per cell and leaves its text and image to be filled in through the
 * accessors.
 */
#include "views/DiscoverViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<DiscoverViewCell> DiscoverViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<DiscoverViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

DiscoverViewCell::DiscoverViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    // The cell's frame comes first because the content view takes its size from the cell's bounds.
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());

    iconView_ = ui::ImageView::create(gfx::Rect { 10, 10, 20, 20 });
    iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(iconView_);

    titleLab_ = ui::Label::create({ 38, 10, 180, 20 });
    titleLab_->setFont(gfx::Font::helvetica(15));
    titleLab_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    titleLab_->setBackgroundColor(std::nullopt);
    content.addSubview(titleLab_);

    // Runs from 150 to 310, so it shares 150 to 218 with the title. Neither label has a
    // background, which keeps this one, added later, from covering the title with a filled box.
    infoLab_ = ui::Label::create({ 150, 10, 160, 20 });
    infoLab_->setFont(gfx::Font::helvetica(13));
    infoLab_->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    infoLab_->setBackgroundColor(std::nullopt);
    infoLab_->setTextAlignment(gfx::TextAlignment::Right);
    content.addSubview(infoLab_);
}
