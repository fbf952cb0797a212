/*
 * Builds one set of subviews in the constructor and lets two fill methods adapt it to different
 * rows. fillInfo changes contents and visibility but keeps the constructor's fonts and frames,
 * while fillRelated also changes fonts, frames and selection and undoes none of it. A cell filled
 * as a related row therefore must not come back as a fact row; the separate reuse identifiers see
 * to that.
 */
#include "campus/CareerTalkDetailCell.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "views/CellLabel.h"

#include <algorithm>

namespace {

const gfx::Color kCareerTalkDetailCellLineColor = gfx::Color::fromRgb255(229, 229, 229);

// A picture that does not load becomes nullopt, which setImage takes in place of an image.
std::optional<gfx::Image> picture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

} // namespace

std::shared_ptr<CareerTalkDetailCell> CareerTalkDetailCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CareerTalkDetailCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->contentView();
    return cell;
}

CareerTalkDetailCell::CareerTalkDetailCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const double width = ui::Screen::main().bounds().width();
    setFrame({ 0, 0, width, 45 });
    setBackgroundColor(gfx::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setFrame(bounds());
    iconView_ = ui::ImageView::create(gfx::Rect { 14, 12, 20, 20 });
    content.addSubview(iconView_);
    titleLabel_ = addCellLabel(content, { 45, 12, 70, 21 }, 14, gfx::Color::fromRgb255(153, 153, 153));
    // Starts where the 70-point title ends (45 + 70 = 115) and keeps 10 points free at the right:
    // a 320-point screen gives a width of 195.
    infoLabel_ = addCellLabel(content, { 115, 12, width - 125, 21 }, 14, gfx::Color::fromRgb255(51, 51, 51));
    lineImg_ = ui::View::create({ 45, 44.5, width - 45, 0.5 });
    lineImg_->setBackgroundColor(kCareerTalkDetailCellLineColor);
    content.addSubview(lineImg_);
    // Stays hidden and without a size until fillRelated has measured the name it follows.
    badgeView_ = ui::ImageView::create(gfx::Rect {});
    badgeView_->setHidden(true);
    content.addSubview(badgeView_);
}

void CareerTalkDetailCell::fillInfo(const std::string& icon, std::string title, std::string info)
{
    iconView_->setHidden(false);
    iconView_->setImage(picture(icon));
    titleLabel_->setHidden(false);
    titleLabel_->setText(std::move(title));
    infoLabel_->setHidden(false);
    infoLabel_->setText(std::move(info));
}

void CareerTalkDetailCell::fillRelated(std::string name)
{
    const double width = ui::Screen::main().bounds().width();
    iconView_->setHidden(true);
    infoLabel_->setHidden(true);
    titleLabel_->setHidden(false);
    titleLabel_->setFont(gfx::Font::helvetica(16));
    titleLabel_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    const double measured = std::min<double>(BaseViewController::widthForStringFontSize(name, 16), 280);
    const double titleWidth = measured > 220 ? 220 : measured + 10;
    titleLabel_->setFrame({ 14, 12, titleWidth, 21 });
    // The name is moved away here, so the measuring above has to come first.
    titleLabel_->setText(std::move(name));
    badgeView_->setImage(picture("xjh"));
    // The badge follows the title: a name measuring 150 gives a title 160 wide and a badge at x
    // 178.
    badgeView_->setFrame({ 14 + titleWidth + 4, 12.5, 45, 20 });
    badgeView_->setHidden(false);
    lineImg_->setFrame({ 14, 44.5, width - 14, 0.5 });
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
}
