/*
 * Draws one search result as four single-line labels over a blue selection background. The
 * constructor builds the labels once, and fillJob rewrites all four texts for each job, so a
 * reused cell shows nothing of its former row. Changes of selection and highlight both end in
 * highlightTexts, which sets the text colour from the two states together.
 */
#include "search/JobSearchResultCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

namespace {

// A missing or null entry becomes an empty text, which also clears what the label held before.
std::string resultCellText(const fnd::Value& job, std::string_view key)
{
    const auto* value = fnd::member(job, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<JobSearchResultCell> JobSearchResultCell::create()
{
    auto cell = std::make_shared<JobSearchResultCell>(ui::TableViewCellStyle::Default, std::string(kReuseIdentifier));
    cell->contentView();
    return cell;
}

JobSearchResultCell::JobSearchResultCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(gfx::Color::fromRgb255(0, 157, 246));
    setSelectedBackgroundView(selected);

    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    jobName_ = addCellLabel(content, { 10, 8, 220, 20 }, 15, gfx::Color::black());
    jobName_->setFont(gfx::Font::helveticaBold(15));
    entName_ = addCellLabel(content, { 10, 29, 250, 18 }, 15, grey);
    address_ = addCellLabel(content, { 10, 48, 250, 14 }, 10, grey);
    updateTime_ = addCellLabel(content, { 264, 10, 56, 14 }, 10, grey);
    for (const auto& label : { jobName_, entName_, address_, updateTime_ }) {
        label->setNumberOfLines(1);
        label->setHighlightedTextColor(gfx::Color::white());
    }
    // The divider is the lowest point of the row, at 67 of 68, since the result table draws no
    // separators.
    auto line = ui::View::create({ 0, kRowHeight - 1, 320, 1 });
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    content.addSubview(line);
}

void JobSearchResultCell::fillJob(const fnd::Value& job)
{
    jobName_->setText(resultCellText(job, "jobName"));
    entName_->setText(resultCellText(job, "entName"));
    address_->setText(resultCellText(job, "address"));
    updateTime_->setText(resultCellText(job, "updateTime"));
}

// The base class goes first, because highlightTexts reads the state it stores.
void JobSearchResultCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    highlightTexts();
}

void JobSearchResultCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    highlightTexts();
}

void JobSearchResultCell::highlightTexts()
{
    // Either state is enough, so the texts stay white when a touch ends on a row that remains
    // selected.
    const bool shows = isSelected() || isHighlighted();
    for (const auto& label : { jobName_, entName_, address_, updateTime_ })
        if (label)
            label->setHighlighted(shows);
}
