/*
 * Draws a flat bar whose filled part is the track's width times the stored progress. The setter
 * keeps that value within range, so drawing and the state text use it unchecked.
 */
#include "platform/ui/ProgressView.h"

#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<ProgressView> ProgressView::create(ProgressViewStyle style)
{
    return std::make_shared<ProgressView>(style);
}

ProgressView::ProgressView(ProgressViewStyle style)
    : View({0, 0, 150, 2})
    , style_(style)
{
    setOpaque(false);
}

void ProgressView::setProgress(double progress, bool)
{
    // NaN is caught first because clamp would pass it through, and it would then reach the fill
    // width and the rounding to a percentage.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

gfx::Size ProgressView::sizeThatFits(gfx::Size size) const
{
    return {size.width > 0 ? size.width : bounds().width(), style_ == ProgressViewStyle::Bar ? 2.5 : 2};
}

void ProgressView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const gfx::Rect track = rect.standardized();
    if (style_ == ProgressViewStyle::Default) {
        painter.setFillColor(trackTint_);
        painter.fillRect(track);
    }
    painter.setFillColor(progressTintColor());
    // A track 150 wide at progress 0.4 is filled for 60 points.
    painter.fillRect({track.x(), track.y(), track.width() * progress_, track.height()});
}

std::vector<std::string> ProgressView::describedState() const
{
    return {std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%"};
}

} // namespace ui
