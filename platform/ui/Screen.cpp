/*
 * Describes the device's screen, turns the interface and draws the windows into images. The
 * device's orientation and the interface's are separate: the first comes from the device, the
 * second is the application's status bar orientation. Rotation asks the front screen what it
 * supports, stores the chosen orientation, then resizes full-screen windows and posts a
 * notification. Snapshots use the turned size, so they follow the interface and not the device.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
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
    if (!fnd::Device::isLandscape(interfaceOrientation()))
        return upright;
    // Swaps the sides when the interface is landscape: 320 by 568 becomes 568 by 320.
    return {0, 0, upright.height(), upright.width()};
}

fnd::Device::Orientation Screen::orientation() const
{
    return fnd::Device::current().orientation();
}

fnd::Device::Orientation Screen::interfaceOrientation() const
{
    return Application::shared().statusBarOrientation();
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
    // The device's orientation changes even if the front screen does not support it; the interface
    // follows only as far as the call below allows.
    fnd::Device::current().setOrientation(orientation);
    attemptRotationToDeviceOrientation();
}

namespace {

InterfaceOrientationMask maskOf(fnd::Device::Orientation orientation)
{
    switch (orientation) {
    case fnd::Device::Orientation::LandscapeLeft:
        return InterfaceOrientationMask::LandscapeLeft;
    case fnd::Device::Orientation::LandscapeRight:
        return InterfaceOrientationMask::LandscapeRight;
    case fnd::Device::Orientation::Portrait:
        break;
    }
    return InterfaceOrientationMask::Portrait;
}

// What the front-most screen supports: the screen presented last over the root of the front
// window that has one, else that root. A phone without screens turns freely.
InterfaceOrientationMask supportedByFrontScreen()
{
    const auto windows = Application::shared().windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        // Hidden windows and those without a root controller are passed over, so a banner window
        // without one does not decide the rotation.
        auto controller = (*window)->isHidden() ? nullptr : (*window)->rootViewController();
        if (!controller)
            continue;
        // Follows the chain of presented controllers to its end, so the top one alone decides.
        while (auto presented = controller->presentedViewController())
            controller = std::move(presented);
        return controller->supportedInterfaceOrientations();
    }
    return InterfaceOrientationMask::AllButUpsideDown;
}

} // namespace

void Screen::attemptRotationToDeviceOrientation()
{
    using Orientation = fnd::Device::Orientation;
    const auto supported = supportedByFrontScreen();
    const auto allows = [supported](Orientation orientation) { return hasAny(supported, maskOf(orientation)); };
    const Orientation standing = interfaceOrientation();
    Orientation next = standing;
    // The device's orientation wins if supported. Otherwise the interface stays as it is while
    // that is supported, and failing that takes the first supported candidate, portrait first. A
    // portrait interface over a screen that supports just LandscapeRight turns there even with the
    // device upright.
    if (allows(orientation())) {
        next = orientation();
    } else if (!allows(standing)) {
        for (auto candidate : {Orientation::Portrait, Orientation::LandscapeLeft, Orientation::LandscapeRight}) {
            if (allows(candidate)) {
                next = candidate;
                break;
            }
        }
    }
    // With no supported candidate, next still equals the standing orientation and nothing turns.
    if (next != standing)
        turnInterface(next);
}

void Screen::turnInterface(fnd::Device::Orientation orientation)
{
    // Read before the status bar orientation is set, because orientedBounds depends on it; later,
    // no window would match the old size.
    const auto before = orientedBounds();
    Application::shared().setStatusBarOrientation(orientation);
    const auto after = orientedBounds();
    for (const auto& window : Application::shared().windows()) {
        // A window of its own size (a banner, a pop-up strip) keeps it.
        if (window->frame() == before)
            window->setFrame(after);
    }
    // Posted after the windows have their new frames, so observers that measure them see the
    // turned layout.
    fnd::NotificationCenter::defaultCenter().post(orientationDidChangeNotification, nullptr,
                                                  fnd::Value{{"orientation", orientationName(orientation)}});
}

double Screen::scale() const
{
    return fnd::Device::current().screenScale();
}

gfx::Rect Screen::applicationFrame() const
{
    // Starts from the upright bounds, so this frame does not swap its sides in landscape.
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
    // Draws in list order, so later windows cover earlier ones; the search for the front screen
    // walks the same list backwards.
    for (const auto& window : Application::shared().windows()) {
        // Pending layout is done first, or the image would show outdated frames.
        window->layoutIfNeeded();
        window->renderInSuperview(painter);
    }
}

gfx::Image Screen::snapshot(double scale) const
{
    // A scale of 0 or less means the device's own.
    gfx::ImageContext context(orientedBounds().size, false, scale > 0 ? scale : this->scale());
    drawWindows(context);
    return context.takeImage();
}

const gfx::Image::Bytes* Screen::snapshotPng(double scale)
{
    const gfx::Size size = orientedBounds().size;
    const double pixelsPerPoint = scale > 0 ? scale : this->scale();
    // Repeated shots of the same size and scale reuse the context. It is cleared first so the
    // previous picture does not show through; a turn or another scale makes a new one.
    if (shotContext_ && shotContext_->size() == size && shotContext_->scale() == pixelsPerPoint)
        shotContext_->clear();
    else
        shotContext_ = std::make_unique<gfx::ImageContext>(size, false, pixelsPerPoint);
    drawWindows(*shotContext_);
    // The bytes belong to the screen and are overwritten by the next call, so a caller that needs
    // them longer must copy them. Null means the encoding failed.
    return shotContext_->pngDataInto(shotPng_) ? &shotPng_ : nullptr;
}

} // namespace ui
