/*
 * Makes a styled label in one call and returns it already added to the parent, so the caller is
 * left to set its text.
 */
#include "views/CellLabel.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

std::shared_ptr<ui::Label> addCellLabel(ui::View& parent, const gfx::Rect& frame, double fontSize, gfx::Color color,
                                        gfx::TextAlignment alignment)
{
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::helvetica(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(std::nullopt);
    label->setTextAlignment(alignment);
    parent.addSubview(label);
    return label;
}
