#pragma once

#include "platform/graphics/Painter.h"
#include "platform/ui/EditableText.h"

#include <optional>

namespace ui {

class SearchBarDelegate;

// A bar holding a rounded search field with a magnifier, and a cancel button when asked. A
// tap on the field makes the bar first responder. Its return key (the search key) stays
// enabled when the field is empty.
class SearchBar : public EditableText<View> {
public:
    static constexpr double defaultHeight = 44;
    static constexpr double cancelButtonWidth = 60;

    static std::shared_ptr<SearchBar> create(const gfx::Rect& frame = {});
    explicit SearchBar(const gfx::Rect& frame = {});

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const gfx::Font& font() const { return font_; }
    void setFont(gfx::Font font) { font_ = std::move(font); }
    // Moves the text (and placeholder) and the magnifier from where they stand, in points.
    gfx::Point searchTextPositionAdjustment() const { return textOffset_; }
    void setSearchTextPositionAdjustment(gfx::Point offset) { textOffset_ = offset; }
    gfx::Point searchIconPositionAdjustment() const { return iconOffset_; }
    void setSearchIconPositionAdjustment(gfx::Point offset) { iconOffset_ = offset; }
    // Stretched over the bar in place of its grey.
    const std::optional<gfx::Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<gfx::Image> image) { backgroundImage_ = std::move(image); }
    const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<gfx::Color> color) { barTint_ = color; }
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows) { showsCancel_ = shows; }
    const std::string& cancelButtonTitle() const { return cancelTitle_; }
    void setCancelButtonTitle(std::string title) { cancelTitle_ = std::move(title); }

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    gfx::Rect fieldRect() const;
    gfx::Rect cancelButtonRect() const;
    gfx::Rect searchIconRect() const;
    gfx::Rect textRect() const;
    // As a person presses the cancel button.
    void pressCancelButton();

    bool canBecomeFirstResponder() const override { return true; }

    bool isReturnKeyEnabled() const override { return true; }
    void pressReturnKey() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override { return buffer_.text(); }
    std::vector<std::string> describedState() const override;

protected:
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textChangedByPerson() override;
    bool shouldChangeEditing(bool beginning) override;
    void editingChanged(bool began) override;

private:
    std::string placeholder_;
    gfx::Font font_ = gfx::Font::systemFont(14);
    gfx::Point textOffset_;
    gfx::Point iconOffset_;
    std::optional<gfx::Image> backgroundImage_;
    std::optional<gfx::Color> barTint_;
    bool showsCancel_ = false;
    std::string cancelTitle_ = "取消";
    std::weak_ptr<SearchBarDelegate> delegate_;
};

} // namespace ui
