/*
 * Dequeues or makes one row and then refills its text in either case, so a recycled row shows the
 * name of the entry it now stands for.
 */
#include "search/CityRowCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "views/ChoiceRowCell.h"

namespace {
constexpr int kContainerTag = 100;
constexpr int kTextTag = 1001;
constexpr int kArrowTag = 1004;
}

std::shared_ptr<ui::TableViewCell> cityRow(ui::TableView& table, const char* identifier, const fnd::Value& entry,
                                           bool arrow)
{
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) {
        // The arrow is decided only here. A reused row keeps the choice it was made with, so lists
        // with and without arrows need different identifiers.
        cell = ChoiceRowCell::create(identifier, table.bounds().width(),
                                     { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kArrowTag,
                                       .font = gfx::Font::systemFont(16), .markerFrame = { 300, 14, 7.5, 11 },
                                       .markerImage = "arrow_moreoff", .highlightedMarkerImage = "arrow_moreon",
                                       .markerHidden = !arrow });
    }
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        const fnd::Value* name = fnd::member(entry, "cityName");
        text->setText(name && !name->is_null() ? fnd::stringValue(*name) : std::string());
        // The limits are applied again to the fitted size: a result of 260 × 20 would still give a
        // label of 220 × 20.
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 12, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    return cell;
}
