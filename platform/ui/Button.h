#pragma once

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>

namespace ui {

class ImageView;
class Label;

// Custom buttons draw only what they are given (white titles by default); system buttons draw
// their titles in the tint colour, dimmed while highlighted and grey while disabled.
enum class ButtonType { Custom, System };

// A control with a title, an image and a background image for each state. A state without
// its own value shows the normal state's. The title label and the image view are the
// button's own: they configure the title's font and alignment and the image's content mode,
// and the button draws them (they are not subviews).
class Button : public Control {
public:
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, const gfx::Rect& frame = {});
    explicit Button(ButtonType type = ButtonType::Custom, const gfx::Rect& frame = {});

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(std::optional<gfx::Color> color, ControlState state = ControlState::Normal);
    gfx::Color titleColorForState(ControlState state) const;
    void setImage(std::optional<gfx::Image> image, ControlState state = ControlState::Normal);
    std::optional<gfx::Image> imageForState(ControlState state) const;
    void setBackgroundImage(std::optional<gfx::Image> image, ControlState state = ControlState::Normal);
    std::optional<gfx::Image> backgroundImageForState(ControlState state) const;

    // For the current state; the empty text when there is no title.
    std::string currentTitle() const;
    gfx::Color currentTitleColor() const;
    std::optional<gfx::Image> currentImage() const;
    std::optional<gfx::Image> currentBackgroundImage() const;

    const std::shared_ptr<Label>& titleLabel() const;
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    const gfx::EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(gfx::EdgeInsets insets) { contentInsets_ = insets; }
    // Move the title or the image from where they would stand: for centred content by half the
    // difference of the opposite insets, for edge-aligned content by the inset on that edge.
    const gfx::EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets insets) { titleInsets_ = insets; }
    const gfx::EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets insets) { imageInsets_ = insets; }

    // Where the title and the image are drawn, in the button's bounds.
    gfx::Rect titleRect() const;
    gfx::Rect imageRect() const;

    // Margins around the bounds that also take touches. With margins that are not all zero
    // the button answers every touch inside the enlarged area itself (its subviews are not
    // searched) while it is visible and interactive; without, it hit-tests as any view.
    const std::optional<gfx::EdgeInsets>& touchAreaMargins() const { return touchMargins_; }
    void setTouchAreaMargins(std::optional<gfx::EdgeInsets> margins) { touchMargins_ = margins; }
    gfx::Rect touchArea() const;
    std::shared_ptr<View> hitTest(gfx::Point point) override;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override { return currentTitle(); }

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);
    void layoutContent(gfx::Rect& imageRect, gfx::Rect& titleRect) const;
    gfx::Size titleSize(double maxWidth) const;

    ButtonType type_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, gfx::Color> titleColors_;
    std::map<ControlState, gfx::Image> images_;
    std::map<ControlState, gfx::Image> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_;
    gfx::EdgeInsets titleInsets_;
    gfx::EdgeInsets imageInsets_;
    std::optional<gfx::EdgeInsets> touchMargins_;
};

} // namespace ui
