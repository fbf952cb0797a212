/*
 * Builds a comment row and moves its parts to suit the height of the text. The picture and the
 * name live in the content view, while the other views sit on the cell itself and are added by
 * create, so a cell must be made there to be complete. The row's owner calls layoutForTextHeight
 * for each comment it shows, with a height measured at this text view's font and width.
 */
#include "community/ArtcleCommentCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace {

const gfx::Color kArticleCommentDark = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kArticleCommentGrey = gfx::Color::fromRgb255(153, 153, 153);

std::shared_ptr<ui::Label> articleCommentLabel(const gfx::Rect& frame, double size, gfx::Color colour)
{
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::helvetica(size));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

} // namespace

std::shared_ptr<ArtcleCommentCell> ArtcleCommentCell::create()
{
    auto cell = std::make_shared<ArtcleCommentCell>(std::string(kReuseIdentifier));
    cell->contentView();
    // Beside the content view, on the cell itself; a view takes subviews once it is shared.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>> {
             cell->contentLba_, cell->timeLab_, cell->priseNum_, cell->priseBtn_, cell->line_ })
        cell->addSubview(view);
    return cell;
}

ArtcleCommentCell::ArtcleCommentCell(std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, 80 });
    auto& content = *contentView();
    content.setFrame(bounds());

    auto head = ui::ImageView::create(gfx::Rect { 15, 10, 45, 45 });
    head->setBorderColor(gfx::Color::fromRgb255(223, 223, 223));
    head->setBorderWidth(0.5);
    content.addSubview(head);
    // Held weakly, like the name below: the content view owns both, so their getters can return
    // null.
    headImage_ = head;

    auto name = articleCommentLabel({ 5, 58, 68, 21 }, 15, kArticleCommentDark);
    name->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(name);
    userNameLab_ = name;

    contentLba_ = ui::TextView::create({ 73, 5, 230, 50 });
    contentLba_->setFont(gfx::Font::helvetica(12));
    contentLba_->setTextColor(kArticleCommentDark);
    contentLba_->setBackgroundColor(gfx::Color::clear());
    // With editing and touches both off, the text view is a plain display and a tap on the text is
    // left to the views beneath it.
    contentLba_->setEditable(false);
    contentLba_->setUserInteractionEnabled(false);

    timeLab_ = articleCommentLabel({ 115, 58, 143, 21 }, 12, kArticleCommentGrey);
    priseNum_ = articleCommentLabel({ 278, 58, 42, 21 }, 12, kArticleCommentGrey);

    priseBtn_ = ui::Button::create(ui::ButtonType::Custom, { 251, 55, 21, 21 });

    line_ = ui::ImageView::create(gfx::Rect { 10, 79, 300, 1 });
    line_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
}

// A text 30 high keeps the short layout: text view from 5 to 55, time at 58, line at 79 in a row
// of 80. A text 70 high gets a view of 100 that ends at 105, the time and the count at 110, the
// button at 108 and the line at 129 in a row of 130.
void ArtcleCommentCell::layoutForTextHeight(double textHeight)
{
    // A reused cell may come from a long row: every frame is set anew.
    const bool longText = textHeight >= kLongTextHeight;
    contentLba_->setFrame({ 73, 5, 230, longText ? textHeight + 30 : 50 });
    const double textBottom = contentLba_->frame().maxY();
    timeLab_->setFrame({ 115, longText ? textBottom + 5 : 58, 143, 21 });
    priseNum_->setFrame({ 278, longText ? textBottom + 5 : 58, 42, 21 });
    priseBtn_->setFrame({ 251, longText ? textBottom + 3 : 55, 21, 21 });
    // The row ends 25 points below the text: the line takes its last point, inside the cell,
    // where no neighbouring cell can cover it.
    line_->setFrame({ 10, textBottom + 24, 300, 1 });
}
