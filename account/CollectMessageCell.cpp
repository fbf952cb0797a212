/*
 * Lays out and colours one row of the favourites list: two lines of text at the left, a time
 * further right and a thin separator at the bottom. The constructor builds the views once; fill()
 * then sets the texts and measures each label to place it, so a reused row is sized for its new
 * entry. layoutSubviews() fits the container and the separator to the cell. fill() and both state
 * changes end in whitenTexts(), which derives the text colour from the cell's current state.
 */
#include "account/CollectMessageCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

#include <algorithm>

namespace {

constexpr double kCollectLineMaxWidth = 220;
constexpr double kCollectLineMaxHeight = 15;

// The text's size in the label's font, within 220 × 15 (the first line is always kept).
void placeCollectLabel(ui::Label& label, double x, double y)
{
    const auto measured = gfx::TextMeasurer::current()->measure(
        label.text(), label.font(), {kCollectLineMaxWidth, gfx::LineBreakMode::WordWrap, 0, kCollectLineMaxHeight});
    // The frame comes from measuring the label's own text and font, so both must be set before
    // this runs. A text measured 90 wide gets a label 90 wide; the width never exceeds 220.
    label.setFrame({x, y, std::min(measured.size.width, kCollectLineMaxWidth), measured.size.height});
}

std::shared_ptr<ui::Label> addCollectLabel(ui::View& container, double fontSize, gfx::Color color, int tag)
{
    auto label = addCellLabel(container, {}, fontSize, color);
    label->setHighlightedTextColor(gfx::Color::white());
    label->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    label->setTag(tag);
    return label;
}

} // namespace

std::shared_ptr<CollectMessageCell> CollectMessageCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<CollectMessageCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

CollectMessageCell::CollectMessageCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    container_ = ui::View::create(bounds());
    container_->setBackgroundColor(gfx::Color::clear());
    container_->setTag(kContainerTag);
    contentView()->addSubview(container_);
    firstLine_ = addCollectLabel(*container_, 15, gfx::Color::black(), kFirstLineTag);
    secondLine_ = addCollectLabel(*container_, 10, gfx::Color::gray(), kSecondLineTag);
    timeLine_ = addCollectLabel(*container_, 10, gfx::Color::gray(), kTimeTag);
    line_ = ui::View::create();
    line_->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    container_->addSubview(line_);
}

void CollectMessageCell::fill(const std::string& firstLine, const std::string& secondLine,
                              const std::string& collectTime)
{
    firstLine_->setText(firstLine);
    placeCollectLabel(*firstLine_, 6, 6);
    secondLine_->setText(secondLine);
    placeCollectLabel(*secondLine_, 6, 26);
    timeLine_->setText("收藏于: " + collectTime);
    placeCollectLabel(*timeLine_, 210, 26);
    whitenTexts();
}

void CollectMessageCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    whitenTexts();
}

void CollectMessageCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    whitenTexts();
}

void CollectMessageCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const auto size = bounds();
    container_->setFrame({0, 0, size.width(), size.height()});
    // The separator takes the last point of the height: in a cell 50 high it lies at y 49.
    line_->setFrame({6, size.height() - 1, size.width(), 1});
}

void CollectMessageCell::whitenTexts()
{
    // Either state alone keeps the texts white, so ending the highlight of a selected row does not
    // darken them. The overrides call the base first because the state is read back from it here.
    const bool white = isSelected() || isHighlighted();
    for (const auto* label : {&firstLine_, &secondLine_, &timeLine_})
        (*label)->setHighlighted(white);
}
