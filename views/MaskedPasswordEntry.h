#pragma once

#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class TextField;
}

// A password typed where it cannot be seen: the visible field never edits itself and shows one
// "*" per character (UTF-16 unit) of the stored text; touching it starts the password afresh
// and hands the keyboard to a zero-sized secure field, whose every edit is applied at its range
// to the stored text (a paste over a selection, a deletion in the middle, an input method's
// replacement), so the stored text is always what the hidden field holds.
//
// The screen stays the delegate of both fields and hands their calls here. Main thread only.
class MaskedPasswordEntry {
public:
    // Makes the hidden field (secure, return key "Done") with `hiddenTag`; the screen adds it
    // to its view and sets itself as its delegate.
    MaskedPasswordEntry(std::shared_ptr<ui::TextField> visible, int hiddenTag);

    const std::shared_ptr<ui::TextField>& visibleField() const { return visible_; }
    const std::shared_ptr<ui::TextField>& hiddenField() const { return hidden_; }
    // Nothing until the visible field is first touched.
    const std::optional<std::string>& text() const { return text_; }

    // The visible field is about to edit: the stored text and both fields empty, the hidden
    // field takes the keyboard, and the visible field is refused (false).
    bool visibleShouldBeginEditing();
    // An edit of the hidden field: applied to the stored text, the stars redrawn; accepted.
    bool hiddenShouldChange(ui::TextRange range, const std::string& replacement);

private:
    void showStars();

    std::shared_ptr<ui::TextField> visible_;
    std::shared_ptr<ui::TextField> hidden_;
    std::optional<std::string> text_;
};
