#pragma once

#include "platform/graphics/Rect.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <functional>
#include <memory>

class CustomScrollView;

// The one overlay for small modal panels: a window above every other (alert level) that dims
// the screen, centres the panel and closes when a touch ends anywhere outside the panel. A point
// on the panel's edge counts as outside. Fades in and out over kFadeDuration seconds.
// Main thread only.
class SharePopWindow : public ui::Window, public ui::ScrollViewDelegate {
public:
    static constexpr double kFadeDuration = 0.15;
    // Given to a panel that comes with tag 0.
    static constexpr int kDefaultPanelTag = 2551;

    // The one window, made on first use with the screen's bounds. It lives as long as the
    // application's list of windows that it joined.
    static std::shared_ptr<SharePopWindow> sharedWindow();
    explicit SharePopWindow(const gfx::Rect& frame);

    // Ends editing in the key window, centres `view` (when given) on the scroll view above any
    // earlier panel, and shows the dimmed window as key window. Without a view the window shows
    // empty and the next touch anywhere closes it. `onDismiss` (replacing an earlier one) runs
    // once, at the start of the next dismiss(), however it was asked for.
    void showWithSubView(std::shared_ptr<ui::View> view, std::function<void()> onDismiss = {});
    // Fades out; then resigns key, hides and empties the scroll view, unless a show came in
    // the meantime.
    void dismiss();
    // Empties the scroll view at once, without animation.
    void changeView();

    const std::shared_ptr<CustomScrollView>& scrollView() const { return scrollView_; }
    // The panel of the last show; kept until the next.
    const std::shared_ptr<ui::View>& view() const { return view_; }
    int subViewTag() const { return subViewTag_; }
    const gfx::Rect& subRect() const { return subRect_; }

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

    std::string className() const override { return "SharePopWindow"; }

private:
    void removeScrollSubviews();

    std::shared_ptr<CustomScrollView> scrollView_;
    std::shared_ptr<ui::View> view_;
    int subViewTag_ = 0;
    gfx::Rect subRect_;
    std::function<void()> onDismiss_;
    // Counts shows, so that a fade-out that a new show overtook leaves the new panel alone.
    std::uint64_t shows_ = 0;
};
