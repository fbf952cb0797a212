#include "company/CareViewCell.h"

#include "company/CompanyScreens.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kDark = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kLight = gfx::Color::fromRgb255(153, 153, 153);
const gfx::Color kBorder = gfx::Color::fromRgb255(223, 223, 223);

} // namespace

std::shared_ptr<CareViewCell> CareViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CareViewCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

CareViewCell::CareViewCell(std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::string CareViewCell::followPictureName()
{
    const auto user = Common::objectFromUserDefaults("UserData");
    long long skin = CompanyScreens::integer(user, "skin");
    if (skin < 1 || skin > 4)
        skin = 1;
    return "icon_subscribe_" + std::to_string(skin);
}

void CareViewCell::build()
{
    setFrame({0, 0, 320, kRowHeight});
    auto& content = *contentView();
    content.setFrame(bounds());

    haedImg_ = ui::ImageView::create(gfx::Rect{15, 10, 40, 40});
    haedImg_->setClipsToBounds(true);
    content.addSubview(haedImg_);
    badge_ = ui::ImageView::create(gfx::Rect{15 + 40 - 8, 6, 16, 18});
    if (auto mark = Common::fileLoadPNGWithName("usericonred"))
        badge_->setImage(*mark);
    content.addSubview(badge_);

    labName_ = CompanyScreens::label({65, 8, 170, 20}, 16, kDark);
    content.addSubview(labName_);
    labDesc_ = CompanyScreens::label({65, 29, 170, 15}, 12, kLight);
    content.addSubview(labDesc_);
    labNum_ = CompanyScreens::label({65, 45, 170, 12}, 10, kLight);
    content.addSubview(labNum_);

    btnRigh_ = ui::Button::create(ui::ButtonType::Custom, {255, 18, 50, 24});
    // Followed: a quiet outlined "已关注"; not followed (selected): the skin's follow picture.
    btnRigh_->setTitle(std::string("已关注"));
    btnRigh_->setTitleColor(kLight);
    btnRigh_->titleLabel()->setFont(gfx::Font::helvetica(12));
    btnRigh_->setTitle(std::string(), ui::ControlState::Selected);
    if (auto follow = Common::fileLoadPNGWithName(followPictureName()))
        btnRigh_->setBackgroundImage(*follow, ui::ControlState::Selected);
    btnRigh_->setAccessibilityLabel("+关注");
    setResponseEdgeWithTopRightBottomLeft(*btnRigh_, 9, 30, 24, 30);
    std::weak_ptr<CareViewCell> weakSelf = std::static_pointer_cast<CareViewCell>(sharedView());
    btnRigh_->addTarget(weakSelf, [weakSelf](ui::Control& control) {
        auto cell = weakSelf.lock();
        if (cell && cell->onFollowTap)
            cell->onFollowTap(static_cast<ui::Button&>(control));
    }, ui::ControlEvent::TouchUpInside);
    content.addSubview(btnRigh_);

    labCustom_ = CompanyScreens::label({240, 17, 70, 26}, 14, gfx::Color::fromRgb255(63, 191, 190));
    labCustom_->setText("开始定制");
    labCustom_->setTextAlignment(gfx::TextAlignment::Center);
    labCustom_->setBorderColor(kLight);
    labCustom_->setBorderWidth(0.5);
    labCustom_->setCornerRadius(3);
    content.addSubview(labCustom_);
    reset();
}

void CareViewCell::reset()
{
    ui::ImageLoader::cancelImageLoad(*haedImg_);
    haedImg_->setImage(std::nullopt);
    haedImg_->setBorderWidth(0);
    haedImg_->setBorderColor(kBorder);
    badge_->setHidden(true);
    labCustom_->setHidden(true);
    labCustom_->setText("开始定制");
    btnRigh_->setHidden(false);
    btnRigh_->setEnabled(true);
    btnRigh_->setSelected(false);
    labName_->setText("");
    labDesc_->setText("");
    labNum_->setText("");
}
