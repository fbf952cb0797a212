#include "account/MoreCell.h"

#include "core/Common.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

MoreCell::MoreCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    iconView_ = ui::ImageView::create(gfx::Rect{17, 12.5, 20, 20});
    iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLab_ = ui::Label::create({kSeparatorInset, 0, 160, kRowHeight});
    titleLab_->setFont(gfx::Font::helvetica(15));
    titleLab_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    titleLab_->setBackgroundColor(gfx::Color::clear());
    infoLab_ = ui::Label::create();
    infoLab_->setFont(gfx::Font::helvetica(13));
    infoLab_->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    infoLab_->setTextAlignment(gfx::TextAlignment::Right);
    infoLab_->setBackgroundColor(gfx::Color::clear());
    infoLab_->setHidden(true);
    contentView()->addSubview(iconView_);
    contentView()->addSubview(titleLab_);
    contentView()->addSubview(infoLab_);
}

void MoreCell::fill(const std::string& icon, const std::string& title)
{
    auto picture = Common::fileLoadPNGWithName(icon);
    iconView_->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
    titleLab_->setText(title);
    infoLab_->setText("");
    infoLab_->setHidden(true);
}

void MoreCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    infoLab_->setFrame({width - 135, 0, 120, kRowHeight});
}
