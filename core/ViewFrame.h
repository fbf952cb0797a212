#pragma once

#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

namespace ui {
class View;
}

// Frame accessors for every view, in points of the super view's coordinates. The edges, width
// and height read the frame as if standardized (a negative width counts from the other edge);
// size and origin read it as it is. setWidth, setHeight and setOrigin standardize the frame
// they write; setSize keeps a negative size. Main thread only, as views are.
double left(const ui::View& view);
void setLeft(ui::View& view, double x);
double top(const ui::View& view);
void setTop(ui::View& view, double y);
double right(const ui::View& view);
// Moves the view so that its right edge lies at `right`; the width is kept.
void setRight(ui::View& view, double right);
double bottom(const ui::View& view);
void setBottom(ui::View& view, double bottom);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);
gfx::Size size(const ui::View& view);
void setSize(ui::View& view, gfx::Size size);
gfx::Point origin(const ui::View& view);
void setOrigin(ui::View& view, gfx::Point origin);

// The view's centre.
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double x);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double y);

// Half the view's own width and height.
double centerx(const ui::View& view);
double centery(const ui::View& view);
// Centre the view horizontally (vertically) in its super view; a view without one stays put.
void setCenterx(ui::View& view);
void setCentery(ui::View& view);
