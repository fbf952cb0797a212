#include "account/IndividualCenterCell.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<IndividualCenterCell> IndividualCenterCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<IndividualCenterCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view and the rules into the cell now that the cell is shared.
    cell->contentView();
    cell->addSubview(cell->topline_);
    cell->addSubview(cell->lineImg_);
    return cell;
}

IndividualCenterCell::IndividualCenterCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const double width = 320;
    setFrame({0, 0, width, 46});
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto rule = gfx::Color::fromRgb255(229, 229, 229);

    iconImg_ = ui::ImageView::create(gfx::Rect{18, 12.5, 20, 20});
    if (auto icon = Common::fileLoadPNGWithName(kDefaultIcon))
        iconImg_->setImage(*icon);
    content.addSubview(iconImg_);

    titleLab_ = ui::Label::create({53, 0, 200, 45});
    titleLab_->setFont(gfx::Font::helvetica(17));
    titleLab_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    titleLab_->setBackgroundColor(gfx::Color::clear());
    content.addSubview(titleLab_);

    topline_ = ui::View::create({0, 0, width, 0.5});
    topline_->setBackgroundColor(rule);
    topline_->setHidden(true);
    lineImg_ = ui::View::create({15, 45.5, width - 15, 0.5});
    lineImg_->setBackgroundColor(rule);
}
