#pragma once

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace fnd {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class ScrollViewDelegate;

// A view whose content is larger than itself: the content offset is the bounds' origin, so
// subviews placed in content coordinates move as it scrolls. A person drags it through its
// pan recognizer; when the finger lifts the content pages, decelerates or springs back
// within its limits over the clock. Clips its subviews. Main thread only.
class ScrollView : public View {
public:
    // Seconds of an animated scroll, a page turn or a spring back.
    static constexpr double scrollAnimationDuration = 0.3;

    static std::shared_ptr<ScrollView> create(const gfx::Rect& frame = {});
    explicit ScrollView(const gfx::Rect& frame = {});
    ~ScrollView() override;

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // An animated change moves over scrollAnimationDuration of the clock, telling the
    // delegate of every step and then scrollViewDidEndScrollingAnimation.
    void setContentOffset(gfx::Point offset, bool animated = false);
    // Room around the content that scrolling can reach (above, below and at the sides).
    const gfx::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(gfx::EdgeInsets insets);
    const gfx::EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(gfx::EdgeInsets insets) { indicatorInsets_ = insets; }
    // The offsets the content rests between.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    // Scrolls the least distance that shows the rectangle (content coordinates).
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    // Whether dragging may pull the content past its limits (it springs back on release).
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    // Lets a person drag along the axis even when the content fits.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounces) { alwaysBounceHorizontal_ = bounces; }
    // Indicators are drawn while the content moves.
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    // A drag that starts along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // True while an animated setContentOffset or a deceleration runs.
    bool isAnimatingScroll() const { return animation_ != nullptr; }

    // Zooming scales the delegate's view for zooming between the two scales.
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle (in the zooming view's own coordinates) fills the bounds as
    // far as the scale limits allow, and scrolls to it.
    void zoomToRect(const gfx::Rect& rect, bool animated = false);

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Others that follow the scrolling (refresh views), told after the delegate.
    void addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer);
    void removeScrollObserver(const ScrollViewDelegate* observer);

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void didMoveToSuperview() override;
    std::vector<std::string> describedState() const override;

protected:
    // After every change of the content offset, before the delegate hears of it.
    virtual void contentOffsetDidChange();
    void drawBorder(gfx::Painter& painter) override;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    enum class Motion { Animation, Deceleration };

    void handlePan();
    void finishDrag();
    gfx::Point clamped(gfx::Point offset) const;
    gfx::Point rubberBanded(gfx::Point offset) const;
    gfx::Point restingOffset(gfx::Point velocity) const;
    void moveTo(gfx::Point target, Motion motion);
    void stopMotion();
    void notify(const std::function<void(ScrollViewDelegate&)>& call);

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets indicatorInsets_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool directionalLock_ = false;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewDelegate>> observers_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    gfx::Point dragStartOffset_;
    gfx::Point dragStartPage_;
    // 0 free, 1 horizontal only, 2 vertical only.
    int lockedAxis_ = 0;
    std::shared_ptr<fnd::Timer> animation_;
    Motion motion_ = Motion::Animation;
};

} // namespace ui
