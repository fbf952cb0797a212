/*
 * Lays out one application record as a fixed-height row, with labels sized to their text and a
 * button for the state. The record is read once while the row is built, and a missing field
 * becomes empty text. The labels turn white while the row is highlighted or selected, whereas the
 * button colours its title by its own control state. A tap on the button goes to a callback that
 * the creator sets after the row is made.
 */
#include "jobs/DeliverRecordCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

#include <algorithm>

namespace {

const gfx::Color kDeliverRecordTeal = gfx::Color::fromRgb255(0, 195, 195);

// Accepts a null object, so a record without "jobInfo" still gives a row, with its job texts
// empty.
std::string deliverRecordText(const fnd::Value* object, std::string_view key)
{
    const auto* value = object ? fnd::member(*object, key) : nullptr;
    return value ? fnd::stringValue(*value) : std::string();
}

// Sized to its text, at most 220 × 30.
void fitDeliverRecordLabel(ui::Label& label, double x, double y)
{
    const auto fits = label.sizeThatFits({ 220, 30 });
    label.setFrame({ x, y, std::min(fits.width, 220.0), std::min(fits.height, 30.0) });
}

} // namespace

std::shared_ptr<DeliverRecordCell> DeliverRecordCell::create(const fnd::Value& record, const std::string& stateTitle)
{
    auto cell = std::make_shared<DeliverRecordCell>();
    cell->build(record, stateTitle);
    return cell;
}

DeliverRecordCell::DeliverRecordCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, std::nullopt) { }

void DeliverRecordCell::build(const fnd::Value& record, const std::string& stateTitle)
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    const auto* job = fnd::member(record, "jobInfo");

    jobNameLab_ = addCellLabel(content, {}, 15, gfx::Color::black());
    // The bold font replaces the one given to addCellLabel and has to be set before fitting, since
    // the label is measured with its current font and text.
    jobNameLab_->setFont(gfx::Font::helveticaBold(15));
    jobNameLab_->setText(deliverRecordText(job, "jobName"));
    fitDeliverRecordLabel(*jobNameLab_, 15, 8);

    entNameLab_ = addCellLabel(content, {}, 15, gfx::Color::gray());
    entNameLab_->setText(deliverRecordText(job, "entName"));
    fitDeliverRecordLabel(*entNameLab_, 15, 26);

    applyTimeLab_ = addCellLabel(content, {}, 12, gfx::Color::gray());
    applyTimeLab_->setText("投递日期：" + deliverRecordText(&record, "applyTime"));
    fitDeliverRecordLabel(*applyTimeLab_, 15, 0);
    // The label is fitted at y 0 first to learn its height, then moved so that its bottom sits 6
    // above the row's end: a height of 14 gives y = 72 - 6 - 14 = 52.
    auto dateFrame = applyTimeLab_->frame();
    dateFrame.origin.y = kRowHeight - 6 - dateFrame.height();
    applyTimeLab_->setFrame(dateFrame);

    addressLab_ = addCellLabel(content, {}, 15, gfx::Color::gray());
    addressLab_->setText(deliverRecordText(job, "address"));
    fitDeliverRecordLabel(*addressLab_, 240, 8);

    for (const auto& label : { jobNameLab_, entNameLab_, applyTimeLab_, addressLab_ })
        label->setHighlightedTextColor(gfx::Color::white());

    stateBtn_ = ui::Button::create(ui::ButtonType::Custom, { 170, 45, 200, 24 });
    stateBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    stateBtn_->titleLabel()->setFont(gfx::Font::helvetica(12));
    stateBtn_->setTitle(stateTitle, ui::ControlState::Normal);
    stateBtn_->setTitleColor(kDeliverRecordTeal, ui::ControlState::Normal);
    stateBtn_->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    // The cell owns the button and the button owns this handler, so a strong pointer here would
    // keep the cell alive for good.
    std::weak_ptr<ui::View> weakCell = weakView();
    stateBtn_->addAction(
        [weakCell](ui::Control&) {
            auto cell = std::static_pointer_cast<DeliverRecordCell>(weakCell.lock());
            // The callback is looked up at the tap, so it may be set after create() returns. An
            // unset one is skipped.
            if (cell && cell->onStateTap)
                cell->onStateTap();
        },
        ui::ControlEvent::TouchUpInside);
    content.addSubview(stateBtn_);

    auto line = ui::View::create({ 15, kRowHeight - 1, 320 - 15, 1 });
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    content.addSubview(line);
}

// The null check covers a cell that was constructed without build(), whose labels do not exist
// yet.
void DeliverRecordCell::highlightLabels(bool highlighted)
{
    for (const auto& label : { jobNameLab_, entNameLab_, applyTimeLab_, addressLab_ })
        if (label)
            label->setHighlighted(highlighted);
}

void DeliverRecordCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // The other flag is taken into account so that the end of a touch does not darken the labels
    // of a row that is still selected. setSelected() mirrors this for a highlight that outlasts
    // the selection.
    highlightLabels(highlighted || isSelected());
}

void DeliverRecordCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    highlightLabels(selected || isHighlighted());
}
