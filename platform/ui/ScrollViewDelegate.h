#pragma once

#include <memory>

namespace ui {

class ScrollView;
class View;

// Told as a scroll view moves. Every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset, whoever made it.
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // When the finger lifts; `willDecelerate` when the content goes on moving by itself.
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    // At the end of an animated setContentOffset.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
    // The view that zooms; nothing keeps the scroll view from zooming.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) { }
};

} // namespace ui
