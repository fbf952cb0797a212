#pragma once

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of the platform's size (51 × 31). A tap flips it and sends ValueChanged;
// setting it from code sends nothing.
class Switch : public Control {
public:
    static constexpr gfx::Size size{51, 31};

    static std::shared_ptr<Switch> create(const gfx::Rect& frame = {});
    explicit Switch(const gfx::Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const gfx::Color& onTintColor() const { return onTint_; }
    void setOnTintColor(gfx::Color color) { onTint_ = color; }
    const gfx::Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(gfx::Color color) { thumbTint_ = color; }

    gfx::Size sizeThatFits(gfx::Size) const override { return size; }
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::vector<std::string> describedState() const override;

protected:
    void endTracking(gfx::Point point, bool inside) override;

private:
    bool on_ = false;
    gfx::Color onTint_ = gfx::Color::fromRgb255(76, 217, 100);
    gfx::Color thumbTint_ = gfx::Color::white();
};

} // namespace ui
