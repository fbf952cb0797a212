/*
 * Sets extra touch margins on a button and works out the rectangle they produce, in the
 * coordinates of the button's bounds.
 */
#include "core/ButtonResponseArea.h"

#include "platform/ui/Button.h"

void setResponseEdgeWithTopRightBottomLeft(ui::Button& button, float top, float right, float bottom, float left)
{
    button.setTouchAreaMargins(gfx::EdgeInsets{.top = top, .left = left, .bottom = bottom, .right = right});
}

gfx::Rect enlargedRect(const ui::Button& button)
{
    const gfx::Rect& bounds = button.bounds();
    const auto& margins = button.touchAreaMargins();
    if (!margins)
        return bounds;
    // The size takes both margins because the origin moves too: with left 5 and right 10, x 0 and
    // width 40 become -5 and 55.
    return {bounds.x() - margins->left, bounds.y() - margins->top, bounds.width() + margins->left + margins->right,
        bounds.height() + margins->top + margins->bottom};
}
