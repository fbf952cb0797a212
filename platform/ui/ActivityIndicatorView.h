#pragma once

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinning wheel of twelve spokes, turning a step every twelfth of a second on the main
// run loop while animating. By default it hides while stopped.
class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    const gfx::Color& color() const { return color_; }
    void setColor(gfx::Color color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke drawn brightest, 0 to 11.
    int phase() const { return phase_; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::vector<std::string> describedState() const override;

private:
    ActivityIndicatorStyle style_;
    gfx::Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int phase_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
};

} // namespace ui
