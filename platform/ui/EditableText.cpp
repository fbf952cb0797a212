/*
 * Carries an edit from taking first responder to giving it up, and feeds key presses into the text
 * buffer. Each change of responder asks the subclass first, so a refusal leaves everything as it
 * was. editing_ is set before the hooks hear of a beginning and cleared before they hear of an
 * ending. Typing, deleting and composing report textChangedByPerson just when buffer_ says
 * something changed.
 */
#include "platform/ui/EditableText.h"

#include "platform/ui/Keyboard.h"

namespace ui {

template <typename Base>
bool EditableText<Base>::becomeFirstResponder()
{
    if (this->isFirstResponder())
        return true;
    if (!this->canBecomeFirstResponder() || !this->window())
        return false;
    if (!shouldChangeEditing(true))
        return false;
    // The hooks below may drop the last other reference to this view.
    auto self = this->sharedView();
    Keyboard::Handover handover;
    if (!View::becomeFirstResponder())
        return false;
    editing_ = true;
    willBeginEditing();
    // With a length of 5 this is {5, 0}. It runs after willBeginEditing, so it overrides a
    // selection made there.
    buffer_.setSelection({buffer_.length(), 0});
    editingChanged(true);
    // editingChanged may have ended the edit again; the keyboard must not come up then.
    if (this->isFirstResponder())
        Keyboard::shared().show(this->shared_from_this());
    return true;
}

template <typename Base>
bool EditableText<Base>::resignFirstResponder()
{
    if (!this->isFirstResponder())
        return View::resignFirstResponder();
    if (!shouldChangeEditing(false))
        return false;
    auto self = this->sharedView();
    buffer_.keepMarkedText();
    View::resignFirstResponder();
    editing_ = false;
    editingChanged(false);
    Keyboard::shared().hide(this);
    return true;
}

template <typename Base>
void EditableText<Base>::insertText(std::string_view text)
{
    if (!acceptsTyping())
        return;
    auto self = this->sharedView();
    if (buffer_.type(text, [this](TextRange range, const std::string& replacement) { return shouldChangeText(range, replacement); }))
        textChangedByPerson();
}

template <typename Base>
void EditableText<Base>::deleteBackward()
{
    if (!acceptsTyping())
        return;
    auto self = this->sharedView();
    if (buffer_.deleteBackward([this](TextRange range, const std::string& replacement) { return shouldChangeText(range, replacement); }))
        textChangedByPerson();
}

template <typename Base>
void EditableText<Base>::setMarkedText(std::string_view markedText, TextRange selectedRange)
{
    if (!acceptsTyping())
        return;
    auto self = this->sharedView();
    if (buffer_.setMarkedText(markedText, selectedRange))
        textChangedByPerson();
}

template <typename Base>
void EditableText<Base>::unmarkText()
{
    // The composition is put in as ordinary typing, so shouldChangeText is asked, which
    // setMarkedText does not do.
    if (buffer_.marked())
        insertText(buffer_.markedText());
}

template <typename Base>
void EditableText<Base>::appendEditingState(std::vector<std::string>& words) const
{
    if (editing_)
        words.push_back("editing");
    if (buffer_.marked())
        words.push_back("composing \"" + buffer_.markedText() + "\"");
}

template class EditableText<View>;
template class EditableText<Control>;

} // namespace ui
