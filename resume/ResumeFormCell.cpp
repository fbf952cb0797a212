/*
 * Builds and fills one row of a form. build() creates the parts once and tags them, and later
 * access to a part goes through a lookup by its tag, so the cell keeps no pointers of its own. A
 * fill measures the title and the value and places them by the given layout; showThumbnail() may
 * then put a picture in the value's place. Selection and highlight both end in follow(), which
 * switches the labels and the arrow.
 */
#include "resume/ResumeFormCell.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

constexpr double kTitleMaxWidth = 220;
// The arrow starts at x 300, so a value ends 10 points before it.
constexpr double kValueRightEdge = 290;

std::shared_ptr<ui::Label> rowLabel(int tag)
{
    auto label = ui::Label::create();
    label->setTag(tag);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::black());
    label->setHighlightedTextColor(gfx::Color::white());
    label->setFont(gfx::Font::helvetica(15));
    return label;
}

} // namespace

// The way to get a usable cell: the constructor alone makes one without parts, on which the
// accessors find nothing.
std::shared_ptr<ResumeFormCell> ResumeFormCell::create(double width)
{
    auto cell = std::make_shared<ResumeFormCell>();
    cell->build(width);
    return cell;
}

ResumeFormCell::ResumeFormCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) { }

void ResumeFormCell::build(double width)
{
    const gfx::Rect area = { 0, 0, width, ui::TableView::defaultRowHeight };
    setFrame(area);
    auto container = ui::View::create(area);
    container->setTag(kContainerTag);
    container->setBackgroundColor(gfx::Color::clear());
    container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->addSubview(rowLabel(kTitleTag));
    auto value = rowLabel(kValueTag);
    value->setTextAlignment(gfx::TextAlignment::Left);
    container->addSubview(value);
    auto thumbnail = ui::ImageView::create({ 255, 8, 30, 30 });
    thumbnail->setTag(kThumbnailTag);
    thumbnail->setBackgroundColor(gfx::Color::clear());
    // A certificate or a photo keeps its shape in the small square.
    thumbnail->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Hidden until showThumbnail(), as its square, x 255 to 285, lies where the value's text ends.
    thumbnail->setHidden(true);
    container->addSubview(thumbnail);
    auto arrow = ui::ImageView::create({ 300, 14, 7.5, 11 });
    arrow->setTag(kArrowTag);
    arrow->setImage(Common::packagePicture("arrow_moreoff"));
    arrow->setHighlightedImage(Common::packagePicture("arrow_moreon"));
    container->addSubview(arrow);
    contentView()->addSubview(container);
    // Starts on the last point of the default row height; fill() moves it to the layout's lineY,
    // which a taller row has to set.
    auto line = ui::View::create({ 6, area.height() - 1, width, 1 });
    line->setTag(kLineTag);
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    contentView()->addSubview(line);
}

void ResumeFormCell::fill(const std::string& title, const std::string& value, const Layout& layout)
{
    if (auto label = titleLabel()) {
        label->setText(title);
        const gfx::Size fits = label->sizeThatFits({ kTitleMaxWidth, 30 });
        label->setFrame({ 6, 12, std::min(fits.width, kTitleMaxWidth), std::min(fits.height, 30.0) });
    }
    if (auto picture = thumbnail()) {
        // Drops the picture of the row this cell showed before. fill() therefore has to come
        // before showThumbnail(); the other way round the picture is lost.
        picture->setImage(std::nullopt);
        picture->setHidden(true);
    }
    if (auto label = valueLabel()) {
        label->setHidden(false);
        label->setText(value);
        label->setNumberOfLines(layout.valueLines);
        label->setLineBreakMode(layout.valueLines == 1 ? gfx::LineBreakMode::TruncateTail : gfx::LineBreakMode::WordWrap);
        // Measured only after the text, the line count and the break mode are set, as the size
        // depends on all three.
        const gfx::Size fits = label->sizeThatFits({ layout.valueMaxWidth, layout.valueMaxHeight });
        const double width = std::min(fits.width, layout.valueMaxWidth);
        // The frame is what aligns the value to the right. With the default maximum of 220, a
        // value 80 wide starts at x 210, and one that would need 300 is cut to 220 and starts at x
        // 70.
        label->setFrame({ kValueRightEdge - width, layout.valueY, width, std::min(fits.height, layout.valueMaxHeight) });
    }
    if (auto picture = arrow())
        picture->setFrame({ 300, layout.arrowY, 7.5, 11 });
    if (auto rule = line())
        rule->setFrame({ 6, layout.lineY, bounds().width(), 1 });
}

// The value stays hidden even when `picture` is empty, until the next fill() shows it again.
void ResumeFormCell::showThumbnail(std::optional<gfx::Image> picture)
{
    if (auto label = valueLabel())
        label->setHidden(true);
    if (auto shown = thumbnail()) {
        shown->setImage(std::move(picture));
        shown->setHidden(false);
    }
}

std::shared_ptr<ui::Label> ResumeFormCell::titleLabel()
{
    return std::dynamic_pointer_cast<ui::Label>(viewWithTag(kTitleTag));
}

std::shared_ptr<ui::Label> ResumeFormCell::valueLabel()
{
    return std::dynamic_pointer_cast<ui::Label>(viewWithTag(kValueTag));
}

std::shared_ptr<ui::ImageView> ResumeFormCell::arrow()
{
    return std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kArrowTag));
}

std::shared_ptr<ui::ImageView> ResumeFormCell::thumbnail()
{
    return std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kThumbnailTag));
}

std::shared_ptr<ui::View> ResumeFormCell::line()
{
    return viewWithTag(kLineTag);
}

void ResumeFormCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    // Comes after the base class call, because follow() reads the state which that call stores.
    follow();
}

void ResumeFormCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    follow();
}

void ResumeFormCell::follow()
{
    // Either state keeps the row lit, so a highlight that ends on a selected row does not turn its
    // labels dark again.
    const bool lit = isSelected() || isHighlighted();
    for (auto label : { titleLabel(), valueLabel() }) {
        if (label)
            label->setHighlighted(lit);
    }
    if (auto picture = arrow())
        picture->setHighlighted(lit);
}
