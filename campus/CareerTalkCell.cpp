/*
 * Builds a career-talk row whose labels are made in the constructor but whose marker is attached
 * later. Creation through the factory, filling and layout each make sure the marker has joined the
 * cell, so it is in place whichever comes first. Filling also undoes what a list did to the title
 * and the marker.
 */
#include "campus/CareerTalkCell.h"

#include "core/Common.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<CareerTalkCell> CareerTalkCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CareerTalkCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view and the marker into the cell now that the cell is shared.
    cell->contentView();
    cell->adoptIcon();
    return cell;
}

CareerTalkCell::CareerTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    titleLabel_ = addCellLabel(content, titleFrame(), 15, gfx::Color::fromRgb255(51, 51, 51));
    // The three second-line labels leave gaps of 5: time ends at 120, city runs from 125 to 185,
    // and school from 190 to 310.
    timeLabel_ = addCellLabel(content, { 10, 31, 110, 16 }, 12, grey);
    areaLabel_ = addCellLabel(content, { 125, 31, 60, 16 }, 12, grey);
    schoolLabel_ = addCellLabel(content, { 190, 31, 120, 16 }, 12, gfx::Color::fromRgb255(85, 85, 85));
    iconImgView_ = ui::ImageView::create(gfx::Rect{});
    iconImgView_->setBackgroundColor(gfx::Color::lightGray());
    // Without the image the marker keeps its light grey background.
    if (auto tips = Common::fileLoadPNGWithName("tips"))
        iconImgView_->setImage(*tips);
    iconImgView_->setHidden(true);
}

void CareerTalkCell::fill(std::string title, std::string time, std::string area, std::string school)
{
    titleLabel_->setText(std::move(title));
    timeLabel_->setText(std::move(time));
    areaLabel_->setText(std::move(area));
    schoolLabel_->setText(std::move(school));
    // Only the title's frame is put back; a list that moves the second-line labels must place them
    // again for each row.
    titleLabel_->setFrame(titleFrame());
    adoptIcon();
    iconImgView_->setFrame({});
    iconImgView_->setBackgroundColor(gfx::Color::lightGray());
    iconImgView_->setHidden(true);
}

void CareerTalkCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    adoptIcon();
}

// Cells made by a table's factory are not shared while they are built, so the marker joins the
// cell at its first use.
void CareerTalkCell::adoptIcon()
{
    // The check makes repeated calls harmless, as fill and every layout pass come through here.
    if (!iconImgView_->superview())
        addSubview(iconImgView_);
}
