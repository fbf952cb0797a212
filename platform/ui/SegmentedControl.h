#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>

namespace ui {

// A row of titled segments, one of them selected. A tap on another enabled segment selects
// it and sends ValueChanged (a momentary control only flashes it); selecting from code sends
// nothing.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> items, const gfx::Rect& frame = {});
    explicit SegmentedControl(const gfx::Rect& frame = {});

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    // An index past the end appends.
    void insertSegmentWithTitle(std::string title, int index);
    void removeSegmentAtIndex(int index);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(std::string title, int index);
    std::string titleForSegmentAtIndex(int index) const;
    void setEnabledForSegmentAtIndex(bool enabled, int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    // 0 shares the free width equally.
    void setWidthForSegmentAtIndex(double width, int index);

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    // The title font and colour for a state (Normal or Selected).
    void setTitleFont(gfx::Font font, ControlState state = ControlState::Normal);
    void setTitleColor(gfx::Color color, ControlState state = ControlState::Normal);

    // The segment's rectangle in the control's bounds.
    gfx::Rect rectForSegmentAtIndex(int index) const;
    int segmentAtPoint(gfx::Point point) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    // The titles, separated by " | ".
    std::string displayedText() const override;
    std::vector<std::string> describedState() const override;

protected:
    void endTracking(gfx::Point point, bool inside) override;

private:
    struct Segment {
        std::string title;
        bool enabled = true;
        double width = 0;
    };

    std::vector<Segment> segments_;
    int selected_ = noSegment;
    bool momentary_ = false;
    std::map<ControlState, gfx::Font> fonts_;
    std::map<ControlState, gfx::Color> colors_;
};

} // namespace ui
