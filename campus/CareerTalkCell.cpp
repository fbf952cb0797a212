#include "campus/CareerTalkCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const gfx::Rect& frame, double fontSize, gfx::Color color)
{
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::helvetica(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(std::nullopt);
    parent.addSubview(label);
    return label;
}

} // namespace

std::shared_ptr<CareerTalkCell> CareerTalkCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CareerTalkCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

CareerTalkCell::CareerTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    titleLabel_ = addLabel(content, { 10, 8, 300, 20 }, 15, gfx::Color::fromRgb255(51, 51, 51));
    timeLabel_ = addLabel(content, { 10, 31, 110, 16 }, 12, grey);
    areaLabel_ = addLabel(content, { 125, 31, 60, 16 }, 12, grey);
    schoolLabel_ = addLabel(content, { 190, 31, 120, 16 }, 12, grey);
}
