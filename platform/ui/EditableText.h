#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/internal/EditingBuffer.h"

#include <string>
#include <vector>

namespace ui {

// What the text field, the text view and the search bar share as editable texts: the text with
// its caret and composition, the keys of a text input, and the order of beginning and ending an
// edit (ask, take first responder, tell, bring up the keyboard). Each says, through the hooks
// below, whom it asks and tells. Base is View or Control. Main thread only.
template <typename Base>
class EditableText : public Base, public TextInput {
public:
    explicit EditableText(const gfx::Rect& frame)
        : Base(frame)
    {
    }

    const std::string& text() const { return buffer_.text(); }
    // From code: nobody is asked or told.
    void setText(std::string text) { buffer_.setText(std::move(text)); }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return buffer_.selection(); }
    void setSelectedRange(TextRange range) { buffer_.setSelection(range); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // TextInput
    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void setMarkedText(std::string_view markedText, TextRange selectedRange) override;
    void unmarkText() override;
    std::optional<TextRange> markedTextRange() const override { return buffer_.marked(); }
    bool hasText() const override { return !buffer_.text().empty(); }
    KeyboardType keyboardType() const override { return keyboardType_; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }

protected:
    // Whether key presses change the text at all.
    virtual bool acceptsTyping() const { return true; }
    // The delegate's word on a key press that would replace range with replacement.
    virtual bool shouldChangeText(TextRange range, const std::string& replacement) = 0;
    // After a key press or a composition changed the text.
    virtual void textChangedByPerson() = 0;
    // The delegate's word on beginning (else ending) an edit.
    virtual bool shouldChangeEditing(bool beginning) = 0;
    // Once first responder, before the caret goes to the end.
    virtual void willBeginEditing() { }
    // Tells whoever listens that an edit began (else ended): after taking first responder and
    // before the keyboard comes up, or after giving it up and before the keyboard goes.
    virtual void editingChanged(bool began) = 0;

    // "editing" and the composition, for describedState.
    void appendEditingState(std::vector<std::string>& words) const;

    internal::EditingBuffer buffer_;

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool editing_ = false;
};

extern template class EditableText<View>;
extern template class EditableText<Control>;

} // namespace ui
