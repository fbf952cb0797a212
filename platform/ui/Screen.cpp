#include "platform/ui/Screen.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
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

gfx::Rect Screen::orientedBounds() const
{
    const auto upright = bounds();
    if (!fnd::Device::isLandscape(orientation()))
        return upright;
    return {0, 0, upright.height(), upright.width()};
}

fnd::Device::Orientation Screen::orientation() const
{
    return fnd::Device::current().orientation();
}

const char* Screen::orientationName(fnd::Device::Orientation orientation)
{
    switch (orientation) {
    case fnd::Device::Orientation::LandscapeLeft:
        return "landscapeLeft";
    case fnd::Device::Orientation::LandscapeRight:
        return "landscapeRight";
    case fnd::Device::Orientation::Portrait:
        break;
    }
    return "portrait";
}

void Screen::rotate(fnd::Device::Orientation orientation)
{
    if (orientation == this->orientation())
        return;
    const auto before = orientedBounds();
    fnd::Device::current().setOrientation(orientation);
    const auto after = orientedBounds();
    for (const auto& window : Application::shared().windows()) {
        // A window of its own size (a banner, a pop-up strip) keeps it.
        if (window->frame() == before)
            window->setFrame(after);
    }
    fnd::NotificationCenter::defaultCenter().post(orientationDidChangeNotification, nullptr,
                                                  fnd::Value{{"orientation", orientationName(orientation)}});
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
    gfx::ImageContext context(orientedBounds().size, false, scale > 0 ? scale : this->scale());
    drawWindows(context);
    return context.takeImage();
}

const gfx::Image::Bytes* Screen::snapshotPng(double scale)
{
    const gfx::Size size = orientedBounds().size;
    const double pixelsPerPoint = scale > 0 ? scale : this->scale();
    if (shotContext_ && shotContext_->size() == size && shotContext_->scale() == pixelsPerPoint)
        shotContext_->clear();
    else
        shotContext_ = std::make_unique<gfx::ImageContext>(size, false, pixelsPerPoint);
    drawWindows(*shotContext_);
    return shotContext_->pngDataInto(shotPng_) ? &shotPng_ : nullptr;
}

} // namespace ui
