/*
 * Supplies the top-edge geometry and titles for the pull-to-refresh strip; the base class runs the
 * states. Room kept while refreshing goes into the top inset.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/ScrollView.h"

namespace ui {

std::shared_ptr<RefreshHeader> RefreshHeader::create()
{
    return std::make_shared<RefreshHeader>();
}

RefreshHeader::RefreshHeader()
{
    setTitle("下拉可以刷新", RefreshState::Idle);
    setTitle("松开立即刷新", RefreshState::Pulling);
    setTitle("正在刷新...", RefreshState::Refreshing);
}

gfx::Rect RefreshHeader::stripFrame(const ScrollView& scrollView) const
{
    return {0, -stripHeight, scrollView.bounds().width(), stripHeight};
}

bool RefreshHeader::isPulledFarEnough(const ScrollView& scrollView) const
{
    // Offsets above the content are negative: with a top inset of 20, the pull counts from -80 on.
    // At rest the offset is -20.
    return scrollView.contentOffset().y <= -(scrollView.contentInset().top + stripHeight);
}

void RefreshHeader::keepRoom(ScrollView& scrollView, double points)
{
    gfx::EdgeInsets insets = scrollView.contentInset();
    insets.top += points;
    scrollView.setContentInset(insets);
}

gfx::Point RefreshHeader::restingOffset(const ScrollView& scrollView) const
{
    return {scrollView.contentOffset().x, -scrollView.contentInset().top};
}

} // namespace ui
