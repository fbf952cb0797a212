/*
 * Computes the frames of equally sized items, section by section, and the content size that holds
 * them. The result depends just on the layout's settings and the arguments, so the caller keeps it
 * and compares revisions to know when to ask again.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

CollectionViewFlowLayout::Geometry CollectionViewFlowLayout::layout(const std::vector<int>& itemCounts,
                                                                    gfx::Size viewSize) const
{
    // Worked out along "across" (the axis of a line) and "along" (the axis of scrolling), then
    // turned into x and y for the direction.
    const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    const double itemAcross = vertical ? itemSize_.width : itemSize_.height;
    const double itemAlong = vertical ? itemSize_.height : itemSize_.width;
    const double viewAcross = vertical ? viewSize.width : viewSize.height;
    const double insetBefore = vertical ? sectionInset_.left : sectionInset_.top;
    const double insetAfter = vertical ? sectionInset_.right : sectionInset_.bottom;
    const double insetStart = vertical ? sectionInset_.top : sectionInset_.left;
    const double insetEnd = vertical ? sectionInset_.bottom : sectionInset_.right;
    auto frame = [vertical](double across, double along, double sizeAcross, double sizeAlong) {
        return vertical ? gfx::Rect{across, along, sizeAcross, sizeAlong} : gfx::Rect{along, across, sizeAlong, sizeAcross};
    };

    Geometry geometry;
    double along = 0;
    double widestAcross = viewAcross;
    for (int count : itemCounts) {
        std::vector<gfx::Rect> frames;
        const double room = std::max(0.0, viewAcross - insetBefore - insetAfter);
        int perLine = 1;
        // A line of n items has n - 1 gaps, so one spacing is added to the room. With room 320,
        // items of 50 and spacing 10, floor(330 / 60) gives 5 items, and the gaps become (320 -
        // 250) / 4 = 17.5. An item too wide for the room still gets a line.
        if (itemAcross + interitemSpacing_ > 0)
            perLine = std::max(1, static_cast<int>(std::floor((room + interitemSpacing_) / (itemAcross + interitemSpacing_))));
        const double spacing = perLine > 1 ? (room - perLine * itemAcross) / (perLine - 1) : 0;
        along += insetStart;
        // Rounds up: 7 items at 5 to a line take (7 + 4) / 5 = 2 lines.
        const int lines = count > 0 ? (count + perLine - 1) / perLine : 0;
        for (int item = 0; item < count; ++item) {
            const int line = item / perLine;
            const int column = item % perLine;
            const double lineAlong = along + line * (itemAlong + lineSpacing_);
            const double across = perLine == 1 ? insetBefore + (room - itemAcross) / 2
                                               : insetBefore + column * (itemAcross + spacing);
            frames.push_back(frame(across, lineAlong, itemAcross, itemAlong));
            // Items wider than the view widen the content beyond it.
            widestAcross = std::max(widestAcross, across + itemAcross + insetAfter);
        }
        // Two lines of 50 with line spacing 10 add 110. An empty section adds nothing here but
        // still takes its start and end insets.
        if (lines > 0)
            along += lines * itemAlong + (lines - 1) * lineSpacing_;
        along += insetEnd;
        geometry.frames.push_back(std::move(frames));
    }
    geometry.contentSize = vertical ? gfx::Size{widestAcross, along} : gfx::Size{along, widestAcross};
    return geometry;
}

} // namespace ui
