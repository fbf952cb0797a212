/*
 * Keeps a password in step with a hidden secure field while the visible field shows stars. A touch
 * on the visible field resets all three; each hidden edit then updates the stored text before the
 * field itself changes.
 */
#include "views/MaskedPasswordEntry.h"

#include "platform/foundation/Text.h"
#include "platform/ui/TextField.h"

#include <algorithm>

MaskedPasswordEntry::MaskedPasswordEntry(std::shared_ptr<ui::TextField> visible, int hiddenTag)
    : visible_(std::move(visible))
    , hidden_(ui::TextField::create({ 0, 0, 0, 0 }))
{
    hidden_->setSecureTextEntry(true);
    hidden_->setReturnKeyType(ui::ReturnKeyType::Done);
    hidden_->setTag(hiddenTag);
}

bool MaskedPasswordEntry::visibleShouldBeginEditing()
{
    text_ = std::string();
    visible_->setText("");
    hidden_->setText("");
    hidden_->becomeFirstResponder();
    return false;
}

bool MaskedPasswordEntry::hiddenShouldChange(ui::TextRange range, const std::string& replacement)
{
    // The hidden field is what was typed, also before the visible field was ever touched.
    const std::string current = text_.value_or(hidden_->text());
    const std::size_t length = fnd::utf16Length(current);
    // Clamped to the stored text: location 10 in a text of 4 becomes 4, with nothing left to
    // replace.
    const std::size_t location = std::min(range.location, length);
    const std::size_t replaced = std::min(range.length, length - location);
    text_ = fnd::utf16Replace(current, location, replaced, replacement);
    showStars();
    // Accepting lets the hidden field make the same edit itself, which keeps both texts equal.
    return true;
}

void MaskedPasswordEntry::showStars()
{
    visible_->setText(std::string(fnd::utf16Length(text_.value_or("")), '*'));
}
