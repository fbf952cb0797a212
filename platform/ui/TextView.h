#pragma once

#include "platform/graphics/Painter.h"
#include "platform/ui/EditableText.h"

namespace ui {

class TextViewDelegate;

// Several lines of text, editable unless told otherwise, wrapped at words and drawn from the
// top inside its insets. A tap makes an editable text view first responder; the return key
// types a line break.
class TextView : public EditableText<View> {
public:
    static constexpr const char* textDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
    static constexpr const char* textDidChangeNotification = "TextViewTextDidChangeNotification";
    static constexpr const char* textDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

    static std::shared_ptr<TextView> create(const gfx::Rect& frame = {});
    explicit TextView(const gfx::Rect& frame = {});

    const gfx::Font& font() const { return font_; }
    void setFont(gfx::Font font) { font_ = std::move(font); }
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(gfx::Color color) { textColor_ = color; }
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment) { alignment_ = alignment; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    // Kept for the screens that turn scrolling off; the text view draws what fits.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    const gfx::EdgeInsets& textContainerInset() const { return inset_; }
    void setTextContainerInset(gfx::EdgeInsets inset) { inset_ = inset; }
    bool enablesReturnKeyAutomatically() const { return returnKeyAutomatic_; }
    void setEnablesReturnKeyAutomatically(bool automatic) { returnKeyAutomatic_ = automatic; }

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override { return editable_; }

    bool isReturnKeyEnabled() const override { return !returnKeyAutomatic_ || hasText(); }
    void pressReturnKey() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    // The width kept, the height of the text at that width with the insets.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override { return buffer_.text(); }
    std::vector<std::string> describedState() const override;

protected:
    bool acceptsTyping() const override { return editable_; }
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textChangedByPerson() override;
    bool shouldChangeEditing(bool beginning) override;
    void editingChanged(bool began) override;

private:
    gfx::Font font_ = gfx::Font::systemFont(12);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    bool editable_ = true;
    bool scrollEnabled_ = true;
    gfx::EdgeInsets inset_{8, 5, 8, 5};
    bool returnKeyAutomatic_ = false;
    std::weak_ptr<TextViewDelegate> delegate_;
};

} // namespace ui
