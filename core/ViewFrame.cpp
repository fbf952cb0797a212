/*
 * Reads and places a view by its edges, size and centre, keeping no state beside the view's own.
 * Each setter copies the whole frame or centre out of the view, changes the copy and writes it
 * back once, through one of the two helpers below. Setters that need another measure, such as
 * setRight and setCenterx, take it from the getters here.
 */
#include "core/ViewFrame.h"

#include "platform/ui/View.h"

namespace {

// Writes the view's frame back after edit has changed it.
template <typename Edit>
void editViewFrame(ui::View& view, bool standardize, Edit edit)
{
    gfx::Rect frame = view.frame();
    edit(frame);
    // Standardizing turns a negative extent over without moving the area covered: x 50 with width
    // -20 is written as x 30 with width 20.
    view.setFrame(standardize ? frame.standardized() : frame);
}

// Moves the view's centre after edit has changed it.
template <typename Edit>
void editViewCenter(ui::View& view, Edit edit)
{
    gfx::Point center = view.center();
    edit(center);
    view.setCenter(center);
}

} // namespace

double left(const ui::View& view)
{
    return view.frame().minX();
}

void setLeft(ui::View& view, double x)
{
    editViewFrame(view, false, [&](gfx::Rect& frame) { frame.origin.x = x; });
}

double top(const ui::View& view)
{
    return view.frame().minY();
}

void setTop(ui::View& view, double y)
{
    editViewFrame(view, false, [&](gfx::Rect& frame) { frame.origin.y = y; });
}

double right(const ui::View& view)
{
    return view.frame().maxX();
}

void setRight(ui::View& view, double right)
{
    // The view is unchanged until the edit returns, so width(view) still gives the old width:
    // right 100 with width 30 puts x at 70.
    editViewFrame(view, false, [&](gfx::Rect& frame) { frame.origin.x = right - width(view); });
}

double bottom(const ui::View& view)
{
    return view.frame().maxY();
}

void setBottom(ui::View& view, double bottom)
{
    editViewFrame(view, false, [&](gfx::Rect& frame) { frame.origin.y = bottom - height(view); });
}

double width(const ui::View& view)
{
    return view.frame().standardized().width();
}

void setWidth(ui::View& view, double width)
{
    // Both axes are standardized, so a negative height left by setSize is turned over here too.
    editViewFrame(view, true, [&](gfx::Rect& frame) { frame.size.width = width; });
}

double height(const ui::View& view)
{
    return view.frame().standardized().height();
}

void setHeight(ui::View& view, double height)
{
    editViewFrame(view, true, [&](gfx::Rect& frame) { frame.size.height = height; });
}

gfx::Size size(const ui::View& view)
{
    return view.frame().size;
}

void setSize(ui::View& view, gfx::Size size)
{
    // The origin stays, so a new size moves the right and bottom edges.
    editViewFrame(view, false, [&](gfx::Rect& frame) { frame.size = size; });
}

gfx::Point origin(const ui::View& view)
{
    return view.frame().origin;
}

void setOrigin(ui::View& view, gfx::Point origin)
{
    editViewFrame(view, true, [&](gfx::Rect& frame) { frame.origin = origin; });
}

double centerX(const ui::View& view)
{
    return view.center().x;
}

void setCenterX(ui::View& view, double x)
{
    editViewCenter(view, [&](gfx::Point& center) { center.x = x; });
}

double centerY(const ui::View& view)
{
    return view.center().y;
}

void setCenterY(ui::View& view, double y)
{
    editViewCenter(view, [&](gfx::Point& center) { center.y = y; });
}

double centerx(const ui::View& view)
{
    // A length, not a position: unlike centerX, it does not change when the view moves.
    return width(view) / 2;
}

double centery(const ui::View& view)
{
    return height(view) / 2;
}

void setCenterx(ui::View& view)
{
    // The target is half the super view's width, whatever this view's own: in one 320 wide, the
    // centre goes to 160.
    if (const auto superview = view.superview())
        setCenterX(view, width(*superview) / 2);
}

void setCentery(ui::View& view)
{
    if (const auto superview = view.superview())
        setCenterY(view, height(*superview) / 2);
}
