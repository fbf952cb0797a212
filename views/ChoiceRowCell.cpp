/*
 * Builds a picker row once and keeps its colours in step with the row's state. create makes the
 * object, then build fills the content view from look_ and gives the label and marker their tags.
 * text and marker find them again by those tags, and follow, run after each selection or highlight
 * change, uses both to pass the state on.
 */
#include "views/ChoiceRowCell.h"

#include "core/Common.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

} // namespace

// The constructor only stores the look. A row made without create has no label or marker, a case
// the null checks in follow cover.
std::shared_ptr<ChoiceRowCell> ChoiceRowCell::create(const std::string& identifier, double width, const Look& look)
{
    auto cell = std::make_shared<ChoiceRowCell>(identifier, look);
    cell->build(width);
    return cell;
}

ChoiceRowCell::ChoiceRowCell(const std::string& identifier, const Look& look)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, identifier)
    , look_(look)
{
}

void ChoiceRowCell::build(double width)
{
    const gfx::Rect area = { 0, 0, width, ui::TableView::defaultRowHeight };
    setFrame(area);
    auto container = ui::View::create(area);
    container->setBackgroundColor(gfx::Color::clear());
    container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->setTag(look_.containerTag);
    // Unlike the marker, the label gets no frame here; placing it is left to the screen that made
    // the row.
    auto label = ui::Label::create();
    label->setTag(look_.textTag);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::black());
    label->setFont(look_.font);
    label->setHighlightedTextColor(gfx::Color::white());
    container->addSubview(label);
    auto picture = ui::ImageView::create(look_.markerFrame);
    picture->setTag(look_.markerTag);
    picture->setImage(Common::packagePicture(look_.markerImage));
    picture->setHighlightedImage(Common::packagePicture(look_.highlightedMarkerImage));
    // This is only the starting state: follow changes the marker's highlight, not its visibility.
    picture->setHidden(look_.markerHidden);
    container->addSubview(picture);
    contentView()->addSubview(container);
    if (look_.bottomLine) {
        // In a row 44 high the line sits at 43. The flexible top margin keeps it at the bottom
        // when the row's height changes.
        auto line = ui::View::create({ 6, area.height() - 1, area.width(), 1 });
        line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
        line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
        contentView()->addSubview(line);
    }
}

std::shared_ptr<ui::Label> ChoiceRowCell::text()
{
    // The tags of one look must differ, or the search may find another view. A view that is not a
    // label gives null.
    return std::dynamic_pointer_cast<ui::Label>(viewWithTag(look_.textTag));
}

std::shared_ptr<ui::View> ChoiceRowCell::marker()
{
    return viewWithTag(look_.markerTag);
}

void ChoiceRowCell::setSelected(bool selected, bool animated)
{
    // The base call comes first, because follow reads back the state it sets.
    ui::TableViewCell::setSelected(selected, animated);
    follow();
}

void ChoiceRowCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    follow();
}

void ChoiceRowCell::follow()
{
    // Either state lights the row, so a selected row stays lit when its highlight ends.
    const bool lit = isSelected() || isHighlighted();
    if (auto label = text())
        label->setHighlighted(lit);
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(marker()))
        picture->setHighlighted(lit);
}
