/*
 * Builds a row's labels once at fixed places, so that a reused row only has its texts replaced,
 * while the separator is placed again at each layout from the size the row then has.
 */
#include "campus/CampusTalkCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<CampusTalkCell> CampusTalkCell::create(std::optional<std::string> reuseIdentifier)
{
    return std::make_shared<CampusTalkCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
}

CampusTalkCell::CampusTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, 75 });
    setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    nameLab_ = addCellLabel(content, { 10, 9, 300, 20 }, 16, gfx::Color::fromRgb255(85, 85, 85));
    timeLab_ = addCellLabel(content, { 10, 33, 300, 16 }, 13, grey);
    locationLab_ = addCellLabel(content, { 10, 50, 300, 16 }, 13, grey);
    // This frame suits the starting height of 75, where the last point begins at 74;
    // layoutSubviews replaces it.
    line_ = ui::ImageView::create(gfx::Rect { 0, 74, 320, 1 });
    line_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    content.addSubview(line_);
}

void CampusTalkCell::fill(std::string name, std::string time, std::string location)
{
    nameLab_->setText(std::move(name));
    timeLab_->setText(std::move(time));
    locationLab_->setText(std::move(location));
}

void CampusTalkCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const auto size = bounds().size;
    // Measured from the current bounds, so a row made 90 high has its line at 89, across the full
    // width.
    line_->setFrame({ 0, size.height - 1, size.width, 1 });
}
