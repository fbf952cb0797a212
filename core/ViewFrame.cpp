#include "core/ViewFrame.h"

#include "platform/ui/View.h"

namespace {

void replaceFrame(ui::View& view, gfx::Rect frame, bool standardize)
{
    view.setFrame(standardize ? frame.standardized() : frame);
}

} // namespace

double left(const ui::View& view)
{
    return view.frame().minX();
}

void setLeft(ui::View& view, double x)
{
    gfx::Rect frame = view.frame();
    frame.origin.x = x;
    replaceFrame(view, frame, false);
}

double top(const ui::View& view)
{
    return view.frame().minY();
}

void setTop(ui::View& view, double y)
{
    gfx::Rect frame = view.frame();
    frame.origin.y = y;
    replaceFrame(view, frame, false);
}

double right(const ui::View& view)
{
    return view.frame().maxX();
}

void setRight(ui::View& view, double right)
{
    gfx::Rect frame = view.frame();
    frame.origin.x = right - width(view);
    replaceFrame(view, frame, false);
}

double bottom(const ui::View& view)
{
    return view.frame().maxY();
}

void setBottom(ui::View& view, double bottom)
{
    gfx::Rect frame = view.frame();
    frame.origin.y = bottom - height(view);
    replaceFrame(view, frame, false);
}

double width(const ui::View& view)
{
    return view.frame().standardized().width();
}

void setWidth(ui::View& view, double width)
{
    gfx::Rect frame = view.frame();
    frame.size.width = width;
    replaceFrame(view, frame, true);
}

double height(const ui::View& view)
{
    return view.frame().standardized().height();
}

void setHeight(ui::View& view, double height)
{
    gfx::Rect frame = view.frame();
    frame.size.height = height;
    replaceFrame(view, frame, true);
}

gfx::Size size(const ui::View& view)
{
    return view.frame().size;
}

void setSize(ui::View& view, gfx::Size size)
{
    gfx::Rect frame = view.frame();
    frame.size = size;
    replaceFrame(view, frame, false);
}

gfx::Point origin(const ui::View& view)
{
    return view.frame().origin;
}

void setOrigin(ui::View& view, gfx::Point origin)
{
    gfx::Rect frame = view.frame();
    frame.origin = origin;
    replaceFrame(view, frame, true);
}

double centerX(const ui::View& view)
{
    return view.center().x;
}

void setCenterX(ui::View& view, double x)
{
    gfx::Point center = view.center();
    center.x = x;
    view.setCenter(center);
}

double centerY(const ui::View& view)
{
    return view.center().y;
}

void setCenterY(ui::View& view, double y)
{
    gfx::Point center = view.center();
    center.y = y;
    view.setCenter(center);
}

double centerx(const ui::View& view)
{
    return width(view) / 2;
}

double centery(const ui::View& view)
{
    return height(view) / 2;
}

void setCenterx(ui::View& view)
{
    if (const auto superview = view.superview())
        setCenterX(view, width(*superview) / 2);
}

void setCentery(ui::View& view)
{
    if (const auto superview = view.superview())
        setCenterY(view, height(*superview) / 2);
}
