/*
 * Keeps a row of titled segments and an index into it, and derives layout, hit testing and drawing
 * from those two. Adding or removing segments adjusts selected_, so it is either noSegment or a
 * valid index. Nothing about the layout is stored: rectForSegmentAtIndex works it out from the
 * bounds on each call, and both segmentAtPoint and drawRect go through it, so taps land on what is
 * drawn. A finished touch reaches endTracking, which alone sends ValueChanged.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::create(std::vector<std::string> items, const gfx::Rect& frame)
{
    auto control = std::make_shared<SegmentedControl>(frame);
    for (auto& item : items)
        control->insertSegmentWithTitle(std::move(item), control->numberOfSegments());
    // Sizing waits until the titles are in, since sizeThatFits measures them.
    if (frame.size.isEmpty())
        control->sizeToFit();
    return control;
}

SegmentedControl::SegmentedControl(const gfx::Rect& frame)
    : Control(frame)
{
    setOpaque(false);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index)
{
    // Clamping makes a negative index insert at the front and one past the end append.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, numberOfSegments()));
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(at), Segment{std::move(title)});
    // The selection follows its segment, not its position. With segment 1 selected, inserting at 0
    // or 1 moves it to 2, while inserting at 2 leaves it. noSegment is -1, below any insertion
    // point, so it never shifts.
    if (selected_ >= static_cast<int>(at))
        ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection instead of passing it to a neighbour.
    // Removing an earlier one moves the index down, so selection 2 becomes 1 when segment 0 goes.
    if (selected_ == index)
        selected_ = noSegment;
    else if (selected_ > index)
        --selected_;
}

void SegmentedControl::removeAllSegments()
{
    segments_.clear();
    selected_ = noSegment;
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, int index)
{
    if (index >= 0 && index < numberOfSegments())
        segments_[static_cast<std::size_t>(index)].title = std::move(title);
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const
{
    if (index < 0 || index >= numberOfSegments())
        return {};
    return segments_[static_cast<std::size_t>(index)].title;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int index)
{
    if (index >= 0 && index < numberOfSegments())
        segments_[static_cast<std::size_t>(index)].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    return index >= 0 && index < numberOfSegments() && segments_[static_cast<std::size_t>(index)].enabled;
}

void SegmentedControl::setWidthForSegmentAtIndex(double width, int index)
{
    // A negative width is stored as 0, which puts the segment back among those sharing the free
    // width.
    if (index >= 0 && index < numberOfSegments())
        segments_[static_cast<std::size_t>(index)].width = std::max(0.0, width);
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection; with three segments, both -1 and 3 do. A
    // disabled segment can still be selected from here, because only endTracking checks that flag.
    selected_ = index >= 0 && index < numberOfSegments() ? index : noSegment;
}

void SegmentedControl::setTitleFont(gfx::Font font, ControlState state)
{
    fonts_.insert_or_assign(state, std::move(font));
}

void SegmentedControl::setTitleColor(gfx::Color color, ControlState state)
{
    colors_.insert_or_assign(state, color);
}

// Fixed widths are taken first and the rest is split among segments of width 0. In a 300-point
// control with widths 100, 0 and 0, the share is (300 - 100) / 2 = 100, so segment 2 starts at x =
// 200. An index out of range gives an empty rectangle.
gfx::Rect SegmentedControl::rectForSegmentAtIndex(int index) const
{
    const gfx::Rect area = bounds().standardized();
    if (index < 0 || index >= numberOfSegments())
        return {};
    double fixed = 0;
    int flexible = 0;
    for (const auto& segment : segments_) {
        fixed += segment.width;
        if (segment.width == 0)
            ++flexible;
    }
    // With no flexible segment there is nothing to divide by, and fixed widths beyond the bounds
    // give a share of 0, not a negative one.
    const double share = flexible > 0 ? std::max(0.0, area.width() - fixed) / flexible : 0;
    double x = area.x();
    for (int position = 0; position < index; ++position) {
        const auto& segment = segments_[static_cast<std::size_t>(position)];
        x += segment.width > 0 ? segment.width : share;
    }
    const auto& segment = segments_[static_cast<std::size_t>(index)];
    return {x, area.y(), segment.width > 0 ? segment.width : share, area.height()};
}

int SegmentedControl::segmentAtPoint(gfx::Point point) const
{
    for (int index = 0; index < numberOfSegments(); ++index) {
        if (rectForSegmentAtIndex(index).contains(point))
            return index;
    }
    return noSegment;
}

void SegmentedControl::endTracking(gfx::Point point, bool)
{
    // The segment under the lifted finger counts, not the one first touched, and a release outside
    // them all or on a disabled one does nothing.
    const int index = segmentAtPoint(point);
    if (index == noSegment || !isEnabledForSegmentAtIndex(index))
        return;
    // A momentary control leaves selected_ alone, so repeated taps on one segment send the event
    // each time.
    if (momentary_) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
        return;
    }
    if (index == selected_)
        return;
    // The index changes before the event goes out, so a handler reading selectedSegmentIndex gets
    // the new one.
    selected_ = index;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

gfx::Size SegmentedControl::sizeThatFits(gfx::Size) const
{
    const gfx::Font font = fonts_.contains(ControlState::Normal) ? fonts_.at(ControlState::Normal) : gfx::Font::systemFont(13);
    double widest = 0;
    for (const auto& segment : segments_)
        widest = std::max(widest, gfx::TextMeasurer::current()->sizeOfLine(segment.title, font).width);
    // Room is made for the widest title in every segment, plus 20 points. Three segments with a
    // widest title of 40.3 give 60.3 * 3 = 180.9, rounded up to 181. An empty control counts as
    // one segment and is 20 wide.
    return {std::ceil((widest + 20) * std::max(1, numberOfSegments())), 29};
}

void SegmentedControl::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const gfx::Color tint = tintColor();
    // The half-point inset keeps the outer half of the one-point outline inside rect.
    const gfx::Rect area = rect.standardized().insetBy(0.5, 0.5);
    const double radius = 4;
    painter.save();
    painter.beginPath();
    painter.addRoundedRect(area, radius);
    // The clip rounds the outer corners of a selected first or last segment, whose fill is a plain
    // rectangle.
    painter.clipToPath();
    for (int index = 0; index < numberOfSegments(); ++index) {
        const gfx::Rect segmentRect = rectForSegmentAtIndex(index);
        const bool selected = index == selected_ && !momentary_;
        if (selected) {
            painter.setFillColor(tint);
            painter.fillRect(segmentRect);
        }
        const ControlState state = selected ? ControlState::Selected : ControlState::Normal;
        gfx::TextStyle style;
        // A selected segment without a font of its own takes the Normal one, then the system font.
        // Colours don't fall back that way: without a Selected colour the title is white, to stand
        // out on the tint fill.
        style.font = fonts_.contains(state) ? fonts_.at(state)
            : fonts_.contains(ControlState::Normal) ? fonts_.at(ControlState::Normal) : gfx::Font::systemFont(13);
        style.color = colors_.contains(state) ? colors_.at(state) : (selected ? gfx::Color::white() : tint);
        // Dimming multiplies the alpha, so a colour already at 0.5 drops to 0.2.
        if (!isEnabled() || !isEnabledForSegmentAtIndex(index))
            style.color.alpha *= 0.4;
        style.alignment = gfx::TextAlignment::Center;
        style.maxLines = 1;
        style.lineBreak = gfx::LineBreakMode::TruncateTail;
        const double line = gfx::TextMeasurer::current()->lineHeight(style.font);
        painter.drawText(segments_[static_cast<std::size_t>(index)].title,
            {segmentRect.x() + 2, segmentRect.midY() - line / 2, std::max(0.0, segmentRect.width() - 4), line + 0.01}, style);
        // Each divider sits on a segment's left edge, so the first has none and the outline closes
        // the ends.
        if (index > 0) {
            painter.setStrokeColor(tint);
            painter.setLineWidth(1);
            painter.strokeLine({segmentRect.x(), segmentRect.y()}, {segmentRect.x(), segmentRect.maxY()});
        }
    }
    // The clip must go before the outline is stroked, or it would cut off the outer half of the
    // line.
    painter.restore();
    painter.setStrokeColor(tint);
    painter.setLineWidth(1);
    painter.strokeRoundedRect(area, radius);
}

std::string SegmentedControl::displayedText() const
{
    std::string text;
    for (int index = 0; index < numberOfSegments(); ++index) {
        if (index > 0)
            text += " | ";
        text += segments_[static_cast<std::size_t>(index)].title;
    }
    return text;
}

} // namespace ui

namespace ui {

std::vector<std::string> SegmentedControl::describedState() const
{
    auto words = Control::describedState();
    if (selected_ != noSegment)
        words.push_back("segment " + std::to_string(selected_));
    return words;
}

} // namespace ui
