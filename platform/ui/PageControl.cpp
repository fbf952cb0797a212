/*
 * Draws a centred row of dots and steps the current page by one when a touch ends inside the
 * control. The page count and current page are kept consistent by the setters, which clamp, while
 * a touch that would leave the range is ignored. Only the touch path sends ValueChanged; setting
 * the page from code is silent.
 */
#include "platform/ui/PageControl.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

std::shared_ptr<PageControl> PageControl::create(const gfx::Rect& frame)
{
    return std::make_shared<PageControl>(frame);
}

PageControl::PageControl(const gfx::Rect& frame)
    : Control(frame)
{
    setOpaque(false);
}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    // Clamps the page again for the new count: on page 4 of 5, a change to 3 pages gives page 2.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
}

gfx::Size PageControl::sizeForNumberOfPages(int pages)
{
    const int count = std::max(0, pages);
    // Gaps lie only between dots: 3 pages take 3 * 7 + 2 * 9 = 39 points.
    return {count == 0 ? 0 : count * dotSize + (count - 1) * dotSpacing, 37};
}

gfx::Size PageControl::sizeThatFits(gfx::Size) const
{
    return sizeForNumberOfPages(pages_);
}

void PageControl::endTracking(gfx::Point point, bool inside)
{
    if (!inside || pages_ <= 1)
        return;
    const int next = point.x >= bounds().midX() ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_)
        return;
    current_ = next;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PageControl::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage_))
        return;
    const gfx::Size size = sizeForNumberOfPages(pages_);
    double x = rect.midX() - size.width / 2;
    const double y = rect.midY() - dotSize / 2;
    for (int page = 0; page < pages_; ++page) {
        painter.setFillColor(page == current_ ? currentColor_ : dotColor_);
        painter.fillEllipse({x, y, dotSize, dotSize});
        x += dotSize + dotSpacing;
    }
}

std::vector<std::string> PageControl::describedState() const
{
    auto words = Control::describedState();
    words.push_back("page " + std::to_string(current_ + 1) + " of " + std::to_string(pages_));
    return words;
}

} // namespace ui
