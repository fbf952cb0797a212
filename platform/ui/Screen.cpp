#include "platform/ui/Screen.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

Screen::Screen() = default;
Screen::~Screen() = default;

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

gfx::Rect Screen::bounds() const
{
    const auto size = fnd::Device::current().screenSize();
    return {0, 0, size.width, size.height};
}

double Screen::scale() const
{
    return fnd::Device::current().screenScale();
}

gfx::Rect Screen::applicationFrame() const
{
    gfx::Rect frame = bounds();
    if (!Application::shared().isStatusBarHidden()) {
        frame.origin.y += statusBarHeight;
        frame.size.height -= statusBarHeight;
    }
    return frame;
}

void Screen::drawWindows(gfx::ImageContext& context) const
{
    gfx::Painter& painter = context.painter();
    for (const auto& window : Application::shared().windows()) {
        window->layoutIfNeeded();
        window->renderInSuperview(painter);
    }
}

gfx::Image Screen::snapshot(double scale) const
{
    gfx::ImageContext context(bounds().size, false, scale > 0 ? scale : this->scale());
    drawWindows(context);
    return context.takeImage();
}

const gfx::Image::Bytes* Screen::snapshotPng(double scale)
{
    const gfx::Size size = bounds().size;
    const double pixelsPerPoint = scale > 0 ? scale : this->scale();
    if (shotContext_ && shotContext_->size() == size && shotContext_->scale() == pixelsPerPoint)
        shotContext_->clear();
    else
        shotContext_ = std::make_unique<gfx::ImageContext>(size, false, pixelsPerPoint);
    drawWindows(*shotContext_);
    return shotContext_->pngDataInto(shotPng_) ? &shotPng_ : nullptr;
}

} // namespace ui
