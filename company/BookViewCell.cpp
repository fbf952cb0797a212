#include "company/BookViewCell.h"

#include "company/CareViewCell.h"
#include "company/CompanyScreens.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<BookViewCell> BookViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<BookViewCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

BookViewCell::BookViewCell(std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

void BookViewCell::build()
{
    setFrame({0, 0, 320, kRowHeight});
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);

    headImageView_ = ui::ImageView::create(gfx::Rect{15, 10, 40, 40});
    headImageView_->setClipsToBounds(true);
    headImageView_->setBorderColor(gfx::Color::fromRgb255(223, 223, 223));
    headImageView_->setBorderWidth(0.5);
    content.addSubview(headImageView_);

    nameLab_ = CompanyScreens::label({65, 0, 165, kRowHeight}, 16, gfx::Color::fromRgb255(85, 85, 85));
    content.addSubview(nameLab_);

    bookBtn_ = ui::Button::create(ui::ButtonType::Custom, {235, 18, 50, 24});
    bookBtn_->setTitle(std::string("已关注"));
    bookBtn_->setTitleColor(grey);
    bookBtn_->titleLabel()->setFont(gfx::Font::helvetica(12));
    bookBtn_->setTitle(std::string(), ui::ControlState::Selected);
    if (auto follow = Common::fileLoadPNGWithName(CareViewCell::followPictureName()))
        bookBtn_->setBackgroundImage(*follow, ui::ControlState::Selected);
    bookBtn_->setAccessibilityLabel("+关注");
    setResponseEdgeWithTopRightBottomLeft(*bookBtn_, 9, 5, 24, 30);
    std::weak_ptr<BookViewCell> weakSelf = std::static_pointer_cast<BookViewCell>(sharedView());
    bookBtn_->addTarget(weakSelf, [weakSelf](ui::Control& control) {
        auto cell = weakSelf.lock();
        if (cell && cell->onFollowTap)
            cell->onFollowTap(static_cast<ui::Button&>(control));
    }, ui::ControlEvent::TouchUpInside);
    content.addSubview(bookBtn_);

    jiantouView_ = ui::ImageView::create(gfx::Rect{296, 23, 10, 15});
    if (auto arrow = Common::fileLoadPNGWithName("icon_jiantou"))
        jiantouView_->setImage(*arrow);
    content.addSubview(jiantouView_);

    line_ = ui::View::create({15, 59, 290, 1});
    line_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    content.addSubview(line_);
}
