/*
 * Drives a single dimmed overlay window through showing, fading and emptying. A show places the
 * panel in the scroll view and records its frame, which touchesEnded() later compares with the
 * touch to decide whether to call dismiss(). The show counter ties the two ends together: the
 * completion of a fade-out acts only if no show has come since it began. Panels are taken out by
 * that completion or by changeView().
 */
#include "views/SharePopWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "views/CustomScrollView.h"

#include <algorithm>
#include <utility>

std::shared_ptr<SharePopWindow> SharePopWindow::sharedWindow()
{
    static std::shared_ptr<SharePopWindow> instance;
    // A reset application forgets its windows; the overlay then starts afresh with it.
    const auto windows = ui::Application::shared().windows();
    // The static pointer alone would keep a window that the application no longer lists, so
    // membership is checked on each call.
    const bool listed = instance && std::find(windows.begin(), windows.end(), instance) != windows.end();
    if (!listed) {
        instance = std::make_shared<SharePopWindow>(ui::Screen::main().bounds());
        instance->addSubview(instance->scrollView_);
        ui::Application::shared().registerWindow(instance);
        // The delegate is a weak pointer to the window, which exists only once make_shared has
        // returned; the constructor could not set it.
        instance->scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(instance));
    }
    return instance;
}

SharePopWindow::SharePopWindow(const gfx::Rect& frame)
    : ui::Window(frame)
{
    setWindowLevel(levelAlert);
    setUserInteractionEnabled(true);
    scrollView_ = CustomScrollView::create(bounds());
    scrollView_->setMaximumZoomScale(1);
    scrollView_->setMinimumZoomScale(1);
}

void SharePopWindow::showWithSubView(std::shared_ptr<ui::View> view, std::function<void()> onDismiss)
{
    ++shows_;
    onDismiss_ = std::move(onDismiss);
    if (auto key = ui::Application::shared().keyWindow())
        key->endEditing(true);
    view_ = std::move(view);
    if (view_) {
        view_->setCenter({bounds().size.width / 2, bounds().size.height / 2});
        if (view_->tag() == 0)
            view_->setTag(kDefaultPanelTag);
        subViewTag_ = view_->tag();
        scrollView_->addSubview(view_);
        subRect_ = view_->frame();
    } else {
        // No panel is left to protect: an earlier panel's area must not keep the window open.
        subRect_ = {};
    }
    setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    makeKeyAndVisible();
    View::animate(kFadeDuration, [this] { setAlpha(1); });
}

void SharePopWindow::dismiss()
{
    // The callback is taken out before it runs, so a dismiss() called from inside it finds nothing
    // to run again.
    if (auto onDismiss = std::exchange(onDismiss_, nullptr))
        onDismiss();
    std::weak_ptr<ui::View> weak = weakView();
    // The count is captured by value: if the fade starts at 3 and a show raises it to 4, the
    // completion leaves the window and its new panel alone.
    View::animate(kFadeDuration, [this] { setAlpha(0); }, [weak, shows = shows_](bool) {
        auto self = std::static_pointer_cast<SharePopWindow>(weak.lock());
        if (!self || self->shows_ != shows)
            return;
        self->resignKeyWindow();
        self->setHidden(true);
        self->removeScrollSubviews();
    });
}

void SharePopWindow::changeView()
{
    removeScrollSubviews();
}

std::shared_ptr<ui::View> SharePopWindow::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    for (const auto& subview : scrollView.subviews()) {
        if (subview->tag() == subViewTag_)
            return subview;
    }
    return nullptr;
}

void SharePopWindow::touchesEnded(const ui::TouchSet& touches, const ui::Event&)
{
    if (touches.empty())
        return;
    const gfx::Point point = touches.front()->locationInView(this);
    // A panel at x 60 and 200 wide holds touches strictly between 60 and 260; the empty rectangle
    // holds none.
    const bool inside = point.x > subRect_.origin.x && point.x < subRect_.origin.x + subRect_.size.width
        && point.y > subRect_.origin.y && point.y < subRect_.origin.y + subRect_.size.height;
    if (!inside)
        dismiss();
}

void SharePopWindow::removeScrollSubviews()
{
    // This is a copy, since removing a subview changes the scroll view's own list.
    const auto subviews = scrollView_->subviews();
    for (const auto& subview : subviews)
        subview->removeFromSuperview();
}
