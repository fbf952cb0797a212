/*
 * Declares a one-line text input control: its look and editing rules are stored settings, and its
 * behaviour sits in overrides of the editing, touch, layout and drawing hooks of its base classes.
 * The protected overrides divide editing into questions, which can refuse a change, and reports,
 * which follow it. Optional views at both ends and a clear button share the line with the text,
 * each with its own mode. The delegate is held weakly and can be absent at any moment.
 */
#pragma once

#include "platform/graphics/Painter.h"
#include "platform/ui/EditableText.h"

#include <optional>

namespace ui {

class TextFieldDelegate;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Ties the visibility of an accessory to whether the field is being edited. The clear button and
// both end views use this type and start at Never, so giving the field a view is not enough to
// show it: its mode has to be set as well.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap makes it first responder, which brings up the keyboard;
// key presses go through the delegate and send EditingChanged. Text set from code does
// neither.
class TextField : public EditableText<Control> {
public:
    // These names differ from the ones TextView posts, so an observer can listen to one kind of
    // input without hearing the other.
    static constexpr const char* textDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
    static constexpr const char* textDidChangeNotification = "TextFieldTextDidChangeNotification";
    static constexpr const char* textDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

    // Makes a field owned by a shared_ptr from the start. View's methods hand out shared
    // references to the object itself, for example when it becomes first responder, and that needs
    // such an owner.
    static std::shared_ptr<TextField> create(const gfx::Rect& frame = {});
    explicit TextField(const gfx::Rect& frame = {});

    const std::string& placeholder() const { return placeholder_; }
    // Like the other appearance setters below, this only stores the value and requests no layout;
    // the end view modes do request one.
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const gfx::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(gfx::Color color) { placeholderColor_ = color; }
    const gfx::Font& font() const { return font_; }
    void setFont(gfx::Font font) { font_ = std::move(font); }
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(gfx::Color color) { textColor_ = color; }
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment) { alignment_ = alignment; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
    // Shows bullets in place of the characters.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    // The return key is enabled only while there is text.
    bool enablesReturnKeyAutomatically() const { return returnKeyAutomatic_; }
    void setEnablesReturnKeyAutomatically(bool automatic) { returnKeyAutomatic_ = automatic; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }

    // Views at the ends of the field (subviews), shown by their modes.
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    // Showing or hiding an end view changes how the line is divided, so the mode asks for a layout
    // pass as well as being stored.
    void setLeftViewMode(TextFieldViewMode mode) { leftViewMode_ = mode; setNeedsLayout(); }
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode) { rightViewMode_ = mode; setNeedsLayout(); }

    // Null when no delegate was set or the delegate has since been destroyed, so the result has to
    // be checked each time.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    // The caller must keep the delegate alive. A delegate whose only owner is a temporary
    // shared_ptr is gone as soon as that pointer is.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // The clear button, as a person presses it: asks the delegate, empties the text.
    void pressClearButton();
    bool isClearButtonShown() const;
    gfx::Rect clearButtonRect() const;
    // Where the text (or placeholder) is drawn.
    gfx::Rect textRect() const;

    bool canBecomeFirstResponder() const override;

    bool isReturnKeyEnabled() const override;
    void pressReturnKey() override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override;
    std::vector<std::string> describedState() const override;

protected:
    // The range counts UTF-16 units while std::string indexes by char. Beyond plain ASCII the two
    // differ, so an offset has to be converted before it is used on the string.
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textChangedByPerson() override;
    bool shouldChangeEditing(bool beginning) override;
    void willBeginEditing() override;
    void editingChanged(bool began) override;

private:
    bool shows(TextFieldViewMode mode) const;
    gfx::EdgeInsets borderPadding() const;

    std::string placeholder_;
    gfx::Color placeholderColor_ = gfx::Color::fromWhite(0.7);
    gfx::Font font_ = gfx::Font::systemFont(17);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    bool returnKeyAutomatic_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    // A second strong reference beside the one in the subview list, so the view lives on here even
    // if it is taken out of the tree directly.
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    // Weak, so a delegate that owns the field, directly or through its views, does not form a
    // cycle that keeps both alive.
    std::weak_ptr<TextFieldDelegate> delegate_;
};

} // namespace ui
