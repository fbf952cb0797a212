/*
 * Declares a progress bar that holds its value, style and two colours, from which the drawing code
 * paints it.
 */
#pragma once

#include "platform/ui/View.h"

namespace ui {

// Default paints a track behind the fill and is 2 points high; Bar paints the fill alone and asks
// for 2.5.
enum class ProgressViewStyle { Default, Bar };

// A thin bar filled to its progress, 0 to 1.
class ProgressView : public View {
public:
    static std::shared_ptr<ProgressView> create(ProgressViewStyle style = ProgressViewStyle::Default);
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    ProgressViewStyle style() const { return style_; }
    double progress() const { return progress_; }
    // Kept between 0 and 1.
    void setProgress(double progress, bool animated = false);
    // The tint colour unless set.
    gfx::Color progressTintColor() const { return progressTint_.value_or(tintColor()); }
    // An empty value returns to the view's tint colour, which is looked up at each call and so
    // follows later changes.
    void setProgressTintColor(std::optional<gfx::Color> color) { progressTint_ = color; }
    const gfx::Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(gfx::Color color) { trackTint_ = color; }

    // Takes the offered width if it is positive, else keeps the present one.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::vector<std::string> describedState() const override;

private:
    ProgressViewStyle style_;
    double progress_ = 0;
    std::optional<gfx::Color> progressTint_;
    gfx::Color trackTint_ = gfx::Color::fromRgb255(183, 183, 183);
};

} // namespace ui
