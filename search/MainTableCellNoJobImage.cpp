/*
 * Builds a fixed table row for a search without hits: a picture, a message and a hint below it.
 * The contents are set once in the constructor and depend on no record, so a reused cell needs no
 * refilling.
 */
#include "search/MainTableCellNoJobImage.h"

#include "core/Common.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

std::shared_ptr<MainTableCellNoJobImage> MainTableCellNoJobImage::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<MainTableCellNoJobImage>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

MainTableCellNoJobImage::MainTableCellNoJobImage(ui::TableViewCellStyle style,
                                                 std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::clear());
    auto& content = *contentView();
    // The content view takes the size set just above, so the cell's frame has to come first.
    content.setFrame(bounds());
    // The positions assume a width of 320: 115 + 90 + 115 centres the picture, 20 + 280 + 20 the
    // texts. Without the picture its space stays empty and the texts do not move up.
    pictureView_ = ui::ImageView::create(gfx::Rect { 115, 40, 90, 90 });
    if (auto picture = Common::fileLoadPNGWithName("search_nojob"))
        pictureView_->setImage(*picture);
    content.addSubview(pictureView_);
    tipLabel_ = addCellLabel(content, { 20, 145, 280, 20 }, 15, gfx::Color::fromRgb255(153, 153, 153),
                             gfx::TextAlignment::Center);
    tipLabel_->setText("没有找到相关职位");
    auto hint = addCellLabel(content, { 20, 170, 280, 18 }, 12, gfx::Color::fromRgb255(187, 187, 187),
                             gfx::TextAlignment::Center);
    hint->setText("换个关键词或筛选条件试试");
}
