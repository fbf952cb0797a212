#pragma once

#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

#include <memory>

namespace gfx {
class ImageContext;
}

namespace ui {

// The device's screen, from the device facts (fnd::Device): read afresh on every call, so a
// test that changes the screen size sees it at once. Main thread only.
class Screen {
public:
    // Posted on the default centre after the screens have turned; userInfo {"orientation":
    // "portrait", "landscapeLeft" or "landscapeRight"}, the orientation they now stand in.
    static constexpr const char* orientationDidChangeNotification = "ScreenOrientationDidChange";

    static Screen& main();

    // (0, 0, width, height) in points, as the phone stands upright, however it is held.
    gfx::Rect bounds() const;
    // The bounds as the person sees the screens: width and height swapped while they stand on
    // their side. Full-screen windows have this frame.
    gfx::Rect orientedBounds() const;
    // How the person holds the phone.
    fnd::Device::Orientation orientation() const;
    // How the screens stand: as the phone is held when the front-most screen supports that,
    // else as they stood (upright for a screen that supports only portrait).
    fnd::Device::Orientation interfaceOrientation() const;
    // The person turns the phone. The front-most screen (the one presented last over the
    // front window's root, else that root) is asked what it supports, as after a screen is
    // presented or dismissed (attemptRotationToDeviceOrientation). Turning to the orientation
    // it already has does nothing.
    void rotate(fnd::Device::Orientation orientation);
    // When the front-most screen supports how the phone is held, the screens turn so; when it
    // does not support how they stand, they turn to one it does (portrait first). Turning, every
    // window that covered the screen covers it again in the new orientation (its subviews follow
    // their autoresizing), then the notification above is posted.
    void attemptRotationToDeviceOrientation();
    static const char* orientationName(fnd::Device::Orientation orientation);
    // Pixels per point.
    double scale() const;
    // The bounds below the status bar while it shows.
    gfx::Rect applicationFrame() const;
    static constexpr double statusBarHeight = 20;

    // Every window of the application, in the application's order, drawn as the screen shows
    // them in the screens' orientation. A scale that is not positive means the screen's own.
    gfx::Image snapshot(double scale = 0) const;
    // The same picture as PNG; nullptr when encoding fails. The bytes stay valid until the next
    // shot. Drawn through one surface and encoded into one buffer with the encoder's working
    // memory, all kept from shot to shot (a screen is shot again and again at one size), so no
    // picture is made on the way.
    const gfx::Image::Bytes* snapshotPng(double scale = 0);

private:
    Screen();
    ~Screen();
    void drawWindows(gfx::ImageContext& context) const;
    void turnInterface(fnd::Device::Orientation orientation);

    std::unique_ptr<gfx::ImageContext> shotContext_;
    gfx::Image::Bytes shotPng_;
};

} // namespace ui
