#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ViewController;

// A view at the root of a tree, placed on the screen (its frame is in screen coordinates).
// The application lists every window from its creation and keeps a shown window alive.
// Windows are drawn and take touches in the order of their levels. Main thread only.
class Window : public View {
public:
    static constexpr double levelNormal = 0;
    static constexpr double levelStatusBar = 1000;
    static constexpr double levelAlert = 2000;

    // The screen's bounds by default. A window starts hidden.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const gfx::Rect& frame);
    explicit Window(const gfx::Rect& frame);
    ~Window() override;

    // The controller whose screen the window shows. The window only keeps it; the view
    // controller classes put the controller's view into the window.
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    // The key window takes typing; there is one at a time.
    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();
    void resignKeyWindow();
    void setHidden(bool hidden) override;

    // The responder typing goes to within the window. View's responder methods keep it.
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(std::shared_ptr<Responder> responder) { firstResponder_ = std::move(responder); }
    void clearFirstResponder() { firstResponder_.reset(); }

    // Delivers touches of this window. A touch that begins is hit-tested at its location; the
    // recognizers of the hit view and of its super views see it first, then the hit view's
    // responder chain, unless a recognizer has cancelled it there. While a view with exclusive
    // touch is touched, other touches go nowhere, and such a view takes no touch while others
    // are down.
    void sendEvent(const Event& event);

    // The application.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    void beginTouch(const std::shared_ptr<Touch>& touch, const Event& event);
    void continueTouch(const std::shared_ptr<Touch>& touch, const Event& event);

    std::shared_ptr<ViewController> rootViewController_;
    double windowLevel_ = levelNormal;
    std::weak_ptr<Responder> firstResponder_;
    std::vector<std::weak_ptr<Touch>> activeTouches_;
};

} // namespace ui
