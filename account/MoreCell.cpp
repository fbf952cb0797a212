/*
 * Lays out a settings row and builds the table that holds such rows. The constructor makes the
 * subviews once, fill() resets their content for each use of the row, and layoutSubviews() places
 * the information text, whose position depends on the row's width.
 */
#include "account/MoreCell.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

MoreCell::MoreCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    // The y of 12.5 centres the 20-point icon in the 45-point row: (45 - 20) / 2. It ends at x 37,
    // 15 points before the title.
    iconView_ = ui::ImageView::create(gfx::Rect{17, 12.5, 20, 20});
    iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLab_ = ui::Label::create({kSeparatorInset, 0, 160, kRowHeight});
    titleLab_->setFont(gfx::Font::helvetica(15));
    titleLab_->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    titleLab_->setBackgroundColor(gfx::Color::clear());
    // Made without a frame; layoutSubviews() sets it once the width is known.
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
    // A picture that cannot be loaded clears the image, so a reused row does not keep the icon of
    // its former content.
    iconView_->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
    titleLab_->setText(title);
    infoLab_->setText("");
    infoLab_->setHidden(true);
}

void MoreCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // At a width of 320 the text spans x 185 to 305, which leaves 15 points free at the right
    // edge.
    infoLab_->setFrame({width - 135, 0, 120, kRowHeight});
}

std::shared_ptr<ui::TableView> MoreCell::menuTable(BaseViewController& screen)
{
    const double height = ui::Screen::main().bounds().height();
    const bool system7 = fnd::Device::current().systemVersionNumber() >= 7;
    // On a screen 568 points high this gives a table from y 64 with a height of 504 from system 7
    // on, and one from y 0 with the full height before.
    auto table = ui::TableView::create(system7 ? gfx::Rect{0, 64, 320, height - 64} : gfx::Rect{0, 0, 320, height},
                                       ui::TableViewStyle::Grouped);
    auto owner = screen.sharedBase();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(owner));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(owner));
    table->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table->setSeparatorInset({0, kSeparatorInset, 0, 0});
    table->setSeparatorColor(gfx::Color::fromRgb255(229, 229, 229));
    table->setTableFooterView(ui::View::create());
    screen.setTable(table);
    screen.view()->addSubview(table);
    return table;
}
