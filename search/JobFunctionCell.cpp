/*
 * Lays out a picker row as a name label beside a box button, then fills it from a function record
 * and the list of picks. A cell can be filled again for another row, because each fill rewrites
 * both the text and the picture. Layout then fits both views to the row's current height.
 */
#include "search/JobFunctionCell.h"

#include "core/Common.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

namespace {

std::string idText(const fnd::Value& item)
{
    // Ids are compared as text, with a missing or null id read as an empty string.
    const auto* id = fnd::member(item, "id");
    return id && !id->is_null() ? fnd::stringValue(*id) : std::string();
}

} // namespace

std::shared_ptr<JobFunctionCell> JobFunctionCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<JobFunctionCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

JobFunctionCell::JobFunctionCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kSearchRowHeight });
    setBackgroundColor(gfx::Color::fromRgb255(246, 246, 246));
    auto& content = *contentView();
    content.setFrame(bounds());
    nameLab_ = addCellLabel(content, { 15, 0, 250, kSearchRowHeight }, 14, gfx::Color::fromRgb255(85, 85, 85));
    selectBtn_ = ui::Button::create(ui::ButtonType::Custom, { 280, 7, 30, 30 });
    content.addSubview(selectBtn_);
}

void JobFunctionCell::fillFunction(const fnd::Value& function, const fnd::Value& chosen)
{
    const auto* name = fnd::member(function, "name");
    nameLab_->setText(name && !name->is_null() ? fnd::stringValue(*name) : std::string());
    const std::string id = idText(function);
    bool ticked = false;
    // When the picks are not an array, the box stays unticked.
    if (chosen.is_array())
        for (const auto& entry : chosen)
            ticked = ticked || idText(entry) == id;
    // The picture is set whether ticked or not, so a reused cell doesn't keep the tick of its
    // former row.
    auto picture = Common::fileLoadPNGWithName(ticked ? "checkbox2" : "checkbox1");
    selectBtn_->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt, ui::ControlState::Normal);
}

void JobFunctionCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The row is 44 points in the search screen and 40 in the nearby screen.
    const double height = bounds().size.height;
    auto name = nameLab_->frame();
    name.size.height = height;
    nameLab_->setFrame(name);
    auto box = selectBtn_->frame();
    // Centres the 30-point box: y is 7 in a row of 44 and 5 in a row of 40.
    box.origin.y = (height - box.size.height) / 2;
    selectBtn_->setFrame(box);
}
