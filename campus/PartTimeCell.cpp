/*
 * Lays out one 320 by 70 point job row once, in the constructor, and afterwards changes only its
 * contents through fill. The positions are fixed numbers, so the row does not adapt to a wider
 * table.
 */
#include "campus/PartTimeCell.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<PartTimeCell> PartTimeCell::create(std::optional<std::string> reuseIdentifier)
{
    return std::make_shared<PartTimeCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
}

PartTimeCell::PartTimeCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, 70 });
    setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    tagImage_ = ui::ImageView::create(gfx::Rect { 10, 13, 30, 16 });
    content.addSubview(tagImage_);
    // The name spans x 46 to 236 and the time starts at 236, so the two share the top line without
    // overlapping. The bold font set next replaces the one the helper gave.
    jobNameLab_ = addCellLabel(content, { 46, 11, 190, 20 }, 16, dark);
    jobNameLab_->setFont(gfx::Font::helveticaBold(16));
    timeLab_ = addCellLabel(content, { 236, 13, 74, 16 }, 13, grey, gfx::TextAlignment::Right);
    enterNameLab_ = addCellLabel(content, { 10, 40, 210, 18 }, 14, grey);
    areaLab_ = addCellLabel(content, { 220, 40, 90, 18 }, 14, dark, gfx::TextAlignment::Right);
    areaLab_->setFont(gfx::Font::helveticaBold(14));
    // The separator fills the last point of the row, y 69 to 70.
    auto line = ui::View::create({ 0, 69, 320, 1 });
    line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    content.addSubview(line);
}

void PartTimeCell::fill(std::string jobName, std::string entName, std::string time, std::string area,
                        std::string_view picture)
{
    jobNameLab_->setText(std::move(jobName));
    enterNameLab_->setText(std::move(entName));
    timeLab_->setText(std::move(time));
    areaLab_->setText(std::move(area));
    // The mark is set on each fill, so a reused row cannot keep the previous kind's picture.
    tagImage_->setImage(Common::packagePicture(picture));
}
