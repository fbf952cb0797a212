/*
 * Shows wheels of rows whose counts come from a data source and whose titles, widths and heights
 * come from a delegate. Counts and selections are cached and filled by loadIfNeeded, which the
 * count and selection methods call first, so a new data source or a reload only has to clear the
 * loaded flag. Touches are turned into a number of row steps and go through spinToRow, the one
 * path that reports a selection to the delegate. Drawing and the displayed text read the same
 * cached selection.
 */
#include "platform/ui/PickerView.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

std::shared_ptr<PickerView> PickerView::create(const gfx::Rect& frame)
{
    return std::make_shared<PickerView>(frame);
}

// A frame with an empty size keeps its origin and takes the natural size.
PickerView::PickerView(const gfx::Rect& frame)
    : View(frame.size.isEmpty() ? gfx::Rect{frame.origin, naturalSize} : frame)
{
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // Only marks the counts as stale; the new source is asked at the next use.
    loaded_ = false;
}

void PickerView::loadIfNeeded() const
{
    if (loaded_)
        return;
    // Set before the source is called, so a source that asks the picker for its counts meanwhile
    // does not start the load again.
    loaded_ = true;
    auto source = dataSource_.lock();
    // The callbacks take a non-const picker, hence the cast; the shared pointer also keeps the
    // picker alive while they run.
    auto self = std::const_pointer_cast<View>(sharedView());
    auto& picker = static_cast<PickerView&>(*self);
    const int components = source ? std::max(0, source->numberOfComponentsInPickerView(picker)) : 0;
    rows_.assign(static_cast<std::size_t>(components), 0);
    // Resizing keeps the selections of wheels that remain, and added wheels start at row 0.
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (int component = 0; component < components; ++component) {
        const auto index = static_cast<std::size_t>(component);
        rows_[index] = std::max(0, source->pickerViewNumberOfRowsInComponent(picker, component));
        // Row 7 becomes 4 when only 5 rows are left. A wheel without rows holds -1, and the clamp
        // brings it back to 0 once it has rows again.
        selected_[index] = rows_[index] == 0 ? -1 : std::clamp(selected_[index], 0, rows_[index] - 1);
    }
}

int PickerView::numberOfComponents() const
{
    loadIfNeeded();
    return static_cast<int>(rows_.size());
}

int PickerView::numberOfRowsInComponent(int component) const
{
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(rows_.size()))
        return 0;
    return rows_[static_cast<std::size_t>(component)];
}

void PickerView::reloadAllComponents()
{
    loaded_ = false;
    loadIfNeeded();
}

void PickerView::reloadComponent(int component)
{
    auto source = dataSource_.lock();
    // The load comes first so that the component is checked against current counts and the index
    // fits both vectors.
    loadIfNeeded();
    if (!source || component < 0 || component >= static_cast<int>(rows_.size()))
        return;
    const auto index = static_cast<std::size_t>(component);
    rows_[index] = std::max(0, source->pickerViewNumberOfRowsInComponent(*this, component));
    selected_[index] = rows_[index] == 0 ? -1 : std::clamp(selected_[index], 0, rows_[index] - 1);
}

int PickerView::selectedRowInComponent(int component) const
{
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(selected_.size()))
        return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool)
{
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(rows_.size()))
        return;
    const auto index = static_cast<std::size_t>(component);
    // A wheel without rows keeps its -1; clamping to an upper bound of -1 would not be valid.
    if (rows_[index] > 0)
        selected_[index] = std::clamp(row, 0, rows_[index] - 1);
}

void PickerView::spinToRow(int row, int component)
{
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(component)] == 0)
        return;
    selectRow(row, component);
    // Holds the picker through the callback, in case the delegate drops its last other owner.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->pickerViewDidSelectRow(*this, selected_[static_cast<std::size_t>(component)], component);
}

double PickerView::rowHeightForComponent(int component) const
{
    auto delegate = delegate_.lock();
    auto self = std::const_pointer_cast<View>(sharedView());
    const double height = delegate ? delegate->pickerViewRowHeightForComponent(static_cast<PickerView&>(*self), component) : 0;
    // No delegate, or a height of zero or less, gives the default height.
    return height > 0 ? height : defaultRowHeight;
}

// Wheels with a positive width from the delegate keep it, and the others share what is left
// equally. In 320 points, widths of 100, 0 and 0 give a share of 110 each, so the third wheel
// starts at 210. With 100 and 100 only, the total is 200 and the row is centred, starting at 60.
// When the widths exceed the area, the share is 0 and the wheels start at the left edge.
gfx::Rect PickerView::rectForComponent(int component) const
{
    const int count = numberOfComponents();
    if (component < 0 || component >= count)
        return {};
    const gfx::Rect area = bounds().standardized();
    auto delegate = delegate_.lock();
    auto self = std::const_pointer_cast<View>(sharedView());
    auto& picker = static_cast<PickerView&>(*self);
    std::vector<double> widths(static_cast<std::size_t>(count), 0);
    double fixed = 0;
    int flexible = 0;
    for (int index = 0; index < count; ++index) {
        const double width = delegate ? delegate->pickerViewWidthForComponent(picker, index) : 0;
        widths[static_cast<std::size_t>(index)] = std::max(0.0, width);
        fixed += widths[static_cast<std::size_t>(index)];
        if (width <= 0)
            ++flexible;
    }
    const double share = flexible > 0 ? std::max(0.0, area.width() - fixed) / flexible : 0;
    double total = 0;
    for (double width : widths)
        total += width > 0 ? width : share;
    double x = area.x() + std::max(0.0, (area.width() - total) / 2);
    for (int index = 0; index < component; ++index) {
        const double width = widths[static_cast<std::size_t>(index)];
        x += width > 0 ? width : share;
    }
    const double width = widths[static_cast<std::size_t>(component)];
    return {x, area.y(), width > 0 ? width : share, area.height()};
}

std::string PickerView::titleForRow(int row, int component) const
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return {};
    auto self = std::const_pointer_cast<View>(sharedView());
    return delegate->pickerViewTitleForRow(static_cast<PickerView&>(*self), row, component);
}

void PickerView::touchesBegan(const TouchSet& touches, const Event&)
{
    if (!touches.empty())
        touchStart_ = touches.front()->locationInView(this);
}

void PickerView::touchesEnded(const TouchSet& touches, const Event&)
{
    // Taking the start out leaves none behind for the next touch.
    const auto start = std::exchange(touchStart_, std::nullopt);
    if (touches.empty())
        return;
    const gfx::Point point = touches.front()->locationInView(this);
    // Without a recorded start the touch counts as a tap where it ended.
    const gfx::Point from = start.value_or(point);
    for (int component = 0; component < numberOfComponents(); ++component) {
        // The wheel is chosen by where the touch started, so a drag that strays sideways still
        // turns that wheel.
        if (!rectForComponent(component).contains(from))
            continue;
        const double height = rowHeightForComponent(component);
        // A drag carries the rows with the finger; a tap brings the row under it to the middle.
        const bool dragged = std::abs(point.y - from.y) >= height / 2;
        // Dragging up is positive and moves to later rows: 70 points up at a height of 32 is 2.19,
        // so 2 rows on. A tap 40 points below the middle is 1.25, so 1 row on.
        const double distance = dragged ? from.y - point.y : point.y - bounds().midY();
        const int steps = static_cast<int>(std::lround(distance / height));
        // A tap less than half a row from the middle rounds to 0, and the delegate hears nothing.
        if (steps != 0)
            spinToRow(selectedRowInComponent(component) + steps, component);
        return;
    }
}

void PickerView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const gfx::Rect area = rect.standardized();
    const double middle = area.midY();
    for (int component = 0; component < numberOfComponents(); ++component) {
        const gfx::Rect wheel = rectForComponent(component);
        const double height = rowHeightForComponent(component);
        const int selected = selectedRowInComponent(component);
        if (selected < 0)
            continue;
        // Rounded up so that partly visible rows are drawn too: 216 points high with rows of 32
        // gives 3.375, so 4 rows each way.
        const int reach = static_cast<int>(std::ceil(area.height() / 2 / height));
        for (int offset = -reach; offset <= reach; ++offset) {
            const int row = selected + offset;
            if (row < 0 || row >= numberOfRowsInComponent(component))
                continue;
            gfx::TextStyle style;
            style.font = gfx::Font::systemFont(offset == 0 ? 21 : 18);
            // Opacity falls with distance: 0.7, then 0.4, then the floor of 0.15 from the third
            // row out.
            const double fade = std::max(0.15, 1.0 - 0.3 * std::abs(offset));
            style.color = offset == 0 ? gfx::Color::black() : gfx::Color::fromWhite(0.5, fade);
            style.alignment = gfx::TextAlignment::Center;
            style.maxLines = 1;
            style.lineBreak = gfx::LineBreakMode::TruncateTail;
            const double line = gfx::TextMeasurer::current()->lineHeight(style.font);
            painter.drawText(titleForRow(row, component),
                {wheel.x() + 4, middle + offset * height - line / 2, std::max(0.0, wheel.width() - 8), line + 0.01}, style);
        }
    }
    painter.setStrokeColor(gfx::Color::fromWhite(0.8));
    painter.setLineWidth(showsSelectionIndicator_ ? 1 : 0.5);
    painter.strokeLine({area.x(), middle - defaultRowHeight / 2}, {area.maxX(), middle - defaultRowHeight / 2});
    painter.strokeLine({area.x(), middle + defaultRowHeight / 2}, {area.maxX(), middle + defaultRowHeight / 2});
}

std::string PickerView::displayedText() const
{
    std::string text;
    for (int component = 0; component < numberOfComponents(); ++component) {
        if (component > 0)
            text += " | ";
        const int row = selectedRowInComponent(component);
        // An empty wheel adds no title but keeps its separator, so the position of each title
        // still tells its wheel.
        if (row >= 0)
            text += titleForRow(row, component);
    }
    return text;
}

} // namespace ui
