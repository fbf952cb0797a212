#pragma once

#include "platform/ui/RefreshView.h"

namespace ui {

// Pulled up past the end of the content: the strip that loads a list's next page. It sits
// right after the content, or at the bottom of the scroll view while the content is shorter.
class RefreshFooter : public RefreshView {
public:
    static std::shared_ptr<RefreshFooter> create();
    RefreshFooter();

protected:
    gfx::Rect stripFrame(const ScrollView& scrollView) const override;
    bool isPulledFarEnough(const ScrollView& scrollView) const override;
    void keepRoom(ScrollView& scrollView, double points) override;
    gfx::Point restingOffset(const ScrollView& scrollView) const override;
};

} // namespace ui
