/*
 * Lays out one row from an icon, a title and two thin lines, in a cell the table can reuse. The
 * constructor builds the subviews once; after that fill and clear each set the image, text and
 * hidden flags anew, so nothing of an earlier row is left showing. Both hide topline_, so it has
 * to be shown after the call.
 */
#include "account/IndividualCenterCell.h"

#include "core/Common.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
const gfx::Color kLineColour = gfx::Color::fromRgb255(229, 229, 229);

// Has no image: the background colour alone draws the line.
std::shared_ptr<ui::ImageView> hairline(const gfx::Rect& frame)
{
    auto line = ui::ImageView::create(frame);
    line->setBackgroundColor(kLineColour);
    return line;
}
} // namespace

IndividualCenterCell::IndividualCenterCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const double width = ui::Screen::main().bounds().width();
    iconImg_ = ui::ImageView::create({17, 12.5, 20, 20});
    iconImg_->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLab_ = ui::Label::create({53, 0, 120, kRowHeight});
    titleLab_->setFont(gfx::Font::helvetica(17));
    titleLab_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    titleLab_->setBackgroundColor(gfx::Color::clear());
    topline_ = hairline({0, 0, width, 0.5});
    topline_->setHidden(true);
    // A starting place only; fill moves the line to the frame it is given.
    lineImg_ = hairline({kLineInset, kRowHeight + 0.5, width - kLineInset, 0.5});
    contentView()->addSubview(iconImg_);
    contentView()->addSubview(titleLab_);
    contentView()->addSubview(topline_);
    contentView()->addSubview(lineImg_);
}

void IndividualCenterCell::fill(const std::string& icon, const std::string& title, const gfx::Rect& line)
{
    auto picture = Common::fileLoadPNGWithName(icon);
    // A picture that cannot be loaded clears the image; skipping the call would leave the earlier
    // row's icon in a reused cell.
    iconImg_->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
    iconImg_->setHidden(false);
    titleLab_->setText(title);
    titleLab_->setHidden(false);
    topline_->setHidden(true);
    lineImg_->setFrame(line);
    lineImg_->setHidden(false);
}

void IndividualCenterCell::clear()
{
    iconImg_->setImage(std::nullopt);
    iconImg_->setHidden(true);
    titleLab_->setText("");
    titleLab_->setHidden(true);
    topline_->setHidden(true);
    lineImg_->setHidden(true);
}
