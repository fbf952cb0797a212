#pragma once

#include "platform/ui/RefreshView.h"

namespace ui {

// Pulled down above the top of the content: the pull-to-refresh strip of a list.
class RefreshHeader : public RefreshView {
public:
    static std::shared_ptr<RefreshHeader> create();
    RefreshHeader();

protected:
    gfx::Rect stripFrame(const ScrollView& scrollView) const override;
    bool isPulledFarEnough(const ScrollView& scrollView) const override;
    void keepRoom(ScrollView& scrollView, double points) override;
    gfx::Point restingOffset(const ScrollView& scrollView) const override;
};

} // namespace ui
