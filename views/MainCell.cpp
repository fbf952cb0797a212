#include "views/MainCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const gfx::Rect& frame, double fontSize, gfx::Color color,
                                    gfx::TextAlignment alignment = gfx::TextAlignment::Left)
{
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::helvetica(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(std::nullopt);
    label->setTextAlignment(alignment);
    parent.addSubview(label);
    return label;
}

} // namespace

std::shared_ptr<MainCell> MainCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<MainCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

MainCell::MainCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    jobNameLab_ = addLabel(content, { 10, 10, 210, 20 }, 15, dark);
    timeLab_ = addLabel(content, { 220, 10, 90, 20 }, 12, gfx::Color::fromRgb255(153, 153, 153), gfx::TextAlignment::Right);
    companyLab_ = addLabel(content, { 10, 34, 130, 18 }, 13, dark);
    locationLab_ = addLabel(content, { 140, 34, 50, 18 }, 13, dark);
    salaryLab_ = addLabel(content, { 190, 34, 120, 18 }, 13, gfx::Color::fromRgb255(239, 44, 44), gfx::TextAlignment::Right);
}
