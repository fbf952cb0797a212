#pragma once

#include "platform/ui/PanGestureRecognizer.h"

namespace ui {

// A pan that counts only when the finger touches down near the left edge of its view, as
// the back swipe of a navigation controller does.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    static constexpr double defaultEdgeWidth = 20;

    static std::shared_ptr<ScreenEdgePanGestureRecognizer> create();

    double edgeWidth() const { return edgeWidth_; }
    void setEdgeWidth(double width) { edgeWidth_ = width; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;

private:
    double edgeWidth_ = defaultEdgeWidth;
};

} // namespace ui
