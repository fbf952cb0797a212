#pragma once

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class ActivityIndicatorView;
class Label;
class ScrollView;

enum class RefreshState { Idle, Pulling, Refreshing };

// A strip at an edge of a scroll view's content that a person pulls past the content's end
// to ask for fresh content: pulled far enough and let go, it starts refreshing, keeps itself
// in view and calls onBeginRefreshing with itself once; it stays refreshing (ignoring further
// pulls) until told to end. RefreshHeader pulls down above the content, RefreshFooter pulls
// up below it. Main thread only.
class RefreshView : public View, public ScrollViewDelegate {
public:
    // Points: the strip's height, and how far it must be pulled.
    static constexpr double stripHeight = 60;

    ~RefreshView() override;

    // Puts the strip into the scroll view and follows its scrolling; a view attached
    // elsewhere moves.
    void attachToScrollView(const std::shared_ptr<ScrollView>& scrollView);
    // Leaves the scroll view (giving back the room it kept while refreshing); calls nothing
    // from then on.
    void detach();
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

    std::function<void(RefreshView&)> onBeginRefreshing;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // As if pulled: keeps itself in view and calls onBeginRefreshing. Nothing while refreshing
    // or detached.
    void beginRefreshing();
    void endRefreshing();

    // The texts shown in each state.
    void setTitle(std::string title, RefreshState state);
    const std::string& title(RefreshState state) const;

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool willDecelerate) override;
    void layoutSubviews() override;

protected:
    RefreshView();

    // Where the strip sits in the scroll view's content.
    virtual gfx::Rect stripFrame(const ScrollView& scrollView) const = 0;
    // Whether the content is pulled far enough to refresh on release.
    virtual bool isPulledFarEnough(const ScrollView& scrollView) const = 0;
    // The inset edge the strip keeps for itself while refreshing.
    virtual void keepRoom(ScrollView& scrollView, double points) = 0;
    virtual gfx::Point restingOffset(const ScrollView& scrollView) const = 0;

private:
    void setState(RefreshState state);
    void ensureSubviews();

    std::weak_ptr<ScrollView> scrollView_;
    RefreshState state_ = RefreshState::Idle;
    std::string titles_[3];
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    double keptRoom_ = 0;
};

} // namespace ui
