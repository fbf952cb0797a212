/*
 * Builds a university row as wide as the screen, with everything set up in the constructor. The
 * row is clear, so the table shows around the white bordered label, and the close button lies over
 * the label's right end. Callers set the text and the button's state through the accessors.
 */
#include "campus/SchoolViewCell.h"

#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

std::shared_ptr<SchoolViewCell> SchoolViewCell::create()
{
    auto cell = std::make_shared<SchoolViewCell>();
    cell->contentView();
    return cell;
}

SchoolViewCell::SchoolViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::string(kReuseIdentifier))
{
    const double width = ui::Screen::main().bounds().width();
    setFrame({ 0, 0, width, kRowHeight });
    setBackgroundColor(gfx::Color::clear());
    auto selected = ui::View::create({ 0, 0, width, kRowHeight });
    selected->setBackgroundColor(gfx::Color::clear());
    // A clear selected background keeps a tap from tinting the row.
    setSelectedBackgroundView(selected);
    auto& content = *contentView();
    content.setFrame(bounds());
    labSchool_ = ui::Label::create({ 15, 6, width - 30, 36 });
    labSchool_->setFont(gfx::Font::helvetica(16));
    labSchool_->setTextColor(gfx::Color::fromRgb255(63, 191, 190));
    labSchool_->setBackgroundColor(gfx::Color::white());
    // The long press lands on the label itself, so the label has to accept touches.
    labSchool_->setUserInteractionEnabled(true);
    labSchool_->setCornerRadius(2);
    labSchool_->setBorderWidth(0.5);
    labSchool_->setBorderColor(gfx::Color::fromRgb255(220, 219, 224));
    labSchool_->setClipsToBounds(true);
    content.addSubview(labSchool_);
    // On a 320 point screen the button covers x 275 to 305, ending level with the label. Both are
    // centred at y 24.
    btnClose_ = ui::Button::create(ui::ButtonType::Custom, { width - 15 - 30, 9, 30, 30 });
    if (auto image = Common::fileLoadPNGWithName("btn_closeg"))
        btnClose_->setImage(*image);
    setResponseEdgeWithTopRightBottomLeft(*btnClose_, 0, 5, 15, 10);
    content.addSubview(btnClose_);
}
