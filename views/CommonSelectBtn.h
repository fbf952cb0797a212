#pragma once

#include "platform/ui/Button.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// A drop-down style title with an arrow, for navigation bars: setTile lays it out as a
// left-aligned blue title, setRightTitle as a white right-hand bar title (black with a black
// arrow for the signed-in user's skin "3"). Positions depend on the system version (7 and
// later). Main thread only.
class CommonSelectBtn : public ui::Button {
public:
    static constexpr double kMaxTitleWidth = 110;
    static constexpr double kMaxTitleHeight = 17;

    static std::shared_ptr<CommonSelectBtn> initWithFrame(const gfx::Rect& frame);
    // Use initWithFrame: the label and the arrow join the button there.
    explicit CommonSelectBtn(const gfx::Rect& frame);

    void setTile(const std::string& title);
    void setRightTitle(const std::string& title);

    const std::shared_ptr<ui::Label>& titleLa() const { return titleLa_; }
    const std::shared_ptr<ui::ImageView>& imview() const { return imview_; }

    std::string className() const override { return "CommonSelectBtn"; }
    std::string displayedText() const override;

private:
    // Sets the text and its style; the measured size of the text.
    gfx::Size applyTitle(const std::string& title);

    std::shared_ptr<ui::Label> titleLa_;
    std::shared_ptr<ui::ImageView> imview_;
};
