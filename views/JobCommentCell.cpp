/*
 * Builds a 320 by 70 list row: a rounded picture on the left and three labels to its right, placed
 * at fixed frames in the content view. Creation goes through create(), which attaches the content
 * view; picture and texts are then set through the getters.
 */
#include "views/JobCommentCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<JobCommentCell> JobCommentCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<JobCommentCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

JobCommentCell::JobCommentCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    // Set first, because the content view and the selected background both take their size from
    // bounds().
    setFrame({ 0, 0, 320, 70 });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);

    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    setSelectedBackgroundView(std::move(selected));

    // The member is weak, so this local pointer keeps the picture alive until the content view
    // holds it.
    auto head = ui::ImageView::create(gfx::Rect { 10, 12, 40, 40 });
    head->setCornerRadius(4);
    head->setClipsToBounds(true);
    content.addSubview(head);
    headImageView_ = head;

    commentLab_ = ui::Label::create({ 58, 12, 320, 18 });
    commentLab_->setFont(gfx::Font::helvetica(15));
    commentLab_->setTextColor(dark);
    commentLab_->setBackgroundColor(gfx::Color::clear());
    // 0 lifts the line limit, but the frame stays 18 points high here, so a longer comment needs a
    // taller frame from outside.
    commentLab_->setNumberOfLines(0);
    commentLab_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    content.addSubview(commentLab_);

    timeLab_ = ui::Label::create({ 58, 45, 200, 15 });
    timeLab_->setFont(gfx::Font::helvetica(14));
    timeLab_->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    content.addSubview(timeLab_);

    contentLab_ = ui::Label::create({ 58, 32, 250, 30 });
    contentLab_->setFont(gfx::Font::helvetica(13));
    contentLab_->setTextColor(dark);
    contentLab_->setBackgroundColor(gfx::Color::clear());
    contentLab_->setNumberOfLines(2);
    contentLab_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    content.addSubview(contentLab_);
}
