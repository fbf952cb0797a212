/*
 * Builds the two labels and the check button of a tree row and positions them afresh on each
 * layout. awakeFromNib() adds them to the content view, which owns them, and keeps only weak
 * references, so layoutSubviews() checks each one before using it.
 */
#include "views/UserInfoCell.h"

#include "core/ViewFrame.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kCheckSide = 22;
constexpr double kSecondTextWidth = 120;
constexpr double kMargin = 15;

gfx::Color rowTextColor()
{
    return gfx::Color::fromRgb255(85, 85, 85);
}

} // namespace

UserInfoCell::UserInfoCell()
    : InfiniteTreeBaseCell(kReuseIdentifier)
{
}

void UserInfoCell::awakeFromNib()
{
    const auto& content = contentView();
    auto text = ui::Label::create();
    text->setFont(gfx::Font::systemFont(15));
    text->setBackgroundColor(gfx::Color::clear());
    content->addSubview(text);
    myTextLabel_ = text;

    auto second = ui::Label::create();
    second->setFont(gfx::Font::systemFont(13));
    second->setTextAlignment(gfx::TextAlignment::Right);
    second->setBackgroundColor(gfx::Color::clear());
    content->addSubview(second);
    lableSelectUnivercity_ = second;

    auto check = ui::Button::create();
    content->addSubview(check);
    checkedBtn_ = check;
}

void UserInfoCell::layoutSubviews()
{
    // The base class lays out first, so the content bounds read below are the ones it leaves.
    InfiniteTreeBaseCell::layoutSubviews();
    const gfx::Rect area = contentView()->bounds();
    // Positions are worked out from the right edge: in a content area of 320 by 44 the button
    // starts at 283 across and 11 down, the second text covers 155 to 275 and the row text 15 to
    // 275.
    const double checkLeft = area.width() - kMargin - kCheckSide;
    if (auto check = checkedBtn())
        check->setFrame({ checkLeft, (area.height() - kCheckSide) / 2, kCheckSide, kCheckSide });
    if (auto second = lableSelectUnivercity()) {
        second->setFrame({ checkLeft - 8 - kSecondTextWidth, 0, kSecondTextWidth, area.height() });
        second->setTextColor(rowTextColor());
    }
    if (auto text = myTextLabel()) {
        text->setFrame({ kMargin, 0, checkLeft - 8 - kMargin, area.height() });
        text->setTextColor(rowTextColor());
    }
}
