/*
 * Builds a 320 by 40 row whose single label is created when the cell wakes from its nib, not in
 * the constructor.
 */
#include "campus/CareerTalkInfoCell.h"

#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<CareerTalkInfoCell> CareerTalkInfoCell::cellFromNib()
{
    return InfiniteTreeBaseCell::cellFromNib<CareerTalkInfoCell>();
}

CareerTalkInfoCell::CareerTalkInfoCell()
    : InfiniteTreeBaseCell(kReuseIdentifier)
{
    setFrame({0, 0, 320, 40});
}

void CareerTalkInfoCell::awakeFromNib()
{
    auto& content = *contentView();
    content.setFrame(bounds());
    infoLabel_ = addCellLabel(content, {15, 10, 290, 20}, 14, gfx::Color::fromRgb255(85, 85, 85));
}

void CareerTalkInfoCell::layoutSubviews()
{
    InfiniteTreeBaseCell::layoutSubviews();
    // The label is null until awakeFromNib has run, so an earlier layout pass skips it.
    if (infoLabel_)
        infoLabel_->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
}
