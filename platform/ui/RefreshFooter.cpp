/*
 * Supplies the bottom-edge geometry and titles for the pull-to-load strip; the base class decides
 * when to use them. Room kept while refreshing goes into the bottom inset.
 */
#include "platform/ui/RefreshFooter.h"

#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<RefreshFooter> RefreshFooter::create()
{
    return std::make_shared<RefreshFooter>();
}

RefreshFooter::RefreshFooter()
{
    setTitle("上拉可以加载更多", RefreshState::Idle);
    setTitle("松开立即加载更多", RefreshState::Pulling);
    setTitle("正在加载...", RefreshState::Refreshing);
}

gfx::Rect RefreshFooter::stripFrame(const ScrollView& scrollView) const
{
    const gfx::EdgeInsets& insets = scrollView.contentInset();
    // While refreshing, the bottom inset includes the strip's own 60 points, so they are added
    // back. In a 480 high view without other insets, short content keeps the strip at 480 - 60 +
    // 60 = 480 instead of letting it jump up.
    const double visibleHeight = scrollView.bounds().height() - insets.top - insets.bottom + (isRefreshing() ? stripHeight : 0);
    const double top = std::max(scrollView.contentSize().height, visibleHeight);
    return {0, top, scrollView.bounds().width(), stripHeight};
}

bool RefreshFooter::isPulledFarEnough(const ScrollView& scrollView) const
{
    return scrollView.contentOffset().y >= scrollView.maximumContentOffset().y + stripHeight;
}

void RefreshFooter::keepRoom(ScrollView& scrollView, double points)
{
    gfx::EdgeInsets insets = scrollView.contentInset();
    insets.bottom += points;
    scrollView.setContentInset(insets);
}

gfx::Point RefreshFooter::restingOffset(const ScrollView& scrollView) const
{
    return {scrollView.contentOffset().x, scrollView.maximumContentOffset().y};
}

} // namespace ui
