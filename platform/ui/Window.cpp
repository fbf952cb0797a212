/*
 * Ties a top-level view to the shared Application and routes touches into its view tree. Showing,
 * hiding or making a window key goes through the Application, which holds the key window. For a
 * touch that begins, the hit view and the gesture recognizers to hear it are chosen once and
 * stored on the touch; later phases reuse that choice without another hit test. Recognizers hear
 * each phase before the view does.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <utility>

namespace ui {

std::shared_ptr<Window> Window::create()
{
    return create(Screen::main().orientedBounds());
}

std::shared_ptr<Window> Window::create(const gfx::Rect& frame)
{
    auto window = std::make_shared<Window>(frame);
    Application::shared().registerWindow(window);
    return window;
}

Window::Window(const gfx::Rect& frame)
    : View(frame)
{
    // The qualified call avoids this class's override, which needs a shared pointer to the window;
    // none exists until construction ends.
    View::setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // The new controller is in place before the hook runs, and the old one stays alive until it
    // returns.
    auto previous = std::exchange(rootViewController_, std::move(controller));
    ViewController::rootViewControllerDidChange(*this, previous);
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow().get() == this;
}

void Window::makeKeyWindow()
{
    auto self = std::static_pointer_cast<Window>(sharedView());
    Application::shared().registerWindow(self);
    Application::shared().setKeyWindow(self);
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    setHidden(false);
}

void Window::resignKeyWindow()
{
    // Without this test, a window that is not key would take key status from the one that is.
    if (isKeyWindow())
        Application::shared().setKeyWindow(nullptr);
}

void Window::setHidden(bool hidden)
{
    View::setHidden(hidden);
    auto self = std::static_pointer_cast<Window>(sharedView());
    // A window from create() is registered already and comes here again at each change, so
    // registering has to tolerate repeats.
    Application::shared().registerWindow(self);
    Application::shared().windowVisibilityChanged(self);
}

std::shared_ptr<Responder> Window::nextResponder() const
{
    return Application::shared().shared_from_this();
}

void Window::sendEvent(const Event& event)
{
    // Keeps the window alive if a handler drops the last other reference to it.
    auto self = sharedView();
    layoutIfNeeded();
    for (const auto& touch : event.allTouches()) {
        if (touch->window().get() != this)
            continue;
        if (touch->phase() == TouchPhase::Began)
            beginTouch(touch, event);
        else
            continueTouch(touch, event);
    }
}

void Window::beginTouch(const std::shared_ptr<Touch>& touch, const Event& event)
{
    auto hit = hitTest(touch->location_);
    touch->recognizers_.clear();
    touch->deliversToView_ = true;
    // Finished touches stay listed until the next one begins. The check below dereferences lock()
    // untested, so expired entries must go first.
    std::erase_if(activeTouches_, [](const std::weak_ptr<Touch>& active) {
        auto other = active.lock();
        return !other || other->phase() == TouchPhase::Ended || other->phase() == TouchPhase::Cancelled;
    });
    const bool othersExclusive = std::any_of(activeTouches_.begin(), activeTouches_.end(), [](const auto& active) {
        auto view = active.lock()->view();
        return view && view->isExclusiveTouch();
    });
    // Exclusivity works both ways: with one finger on an exclusive view, a second gets no view
    // wherever it lands; with one on an ordinary view, a second landing on an exclusive view gets
    // none either.
    if (hit && (othersExclusive || (hit->isExclusiveTouch() && !activeTouches_.empty())))
        hit.reset();
    touch->view_ = hit;
    if (!hit)
        return;
    activeTouches_.push_back(touch);
    for (auto view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (recognizer->acceptsTouch(*touch))
                touch->recognizers_.push_back(recognizer);
        }
    }
    const auto recognizers = touch->recognizers_;
    for (const auto& recognizer : recognizers)
        recognizer->receiveTouch(touch, event);
    // Read only now, so a recognizer that cleared the flag above withholds the touch from the
    // view.
    if (touch->deliversToView_)
        hit->touchesBegan({touch}, event);
}

void Window::continueTouch(const std::shared_ptr<Touch>& touch, const Event& event)
{
    const auto recognizers = touch->recognizers_;
    for (const auto& recognizer : recognizers)
        recognizer->receiveTouch(touch, event);
    if (auto view = touch->view(); view && touch->deliversToView_) {
        switch (touch->phase()) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            view->touchesMoved({touch}, event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded({touch}, event);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled({touch}, event);
            break;
        case TouchPhase::Began:
            break;
        }
    }
    if (touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled) {
        for (const auto& recognizer : recognizers)
            recognizer->touchDidFinish(touch);
    }
}

} // namespace ui
