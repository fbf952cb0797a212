#pragma once

// Internal to platform/ui: the text, caret and composition of an editable text, shared by
// the text field, the text view and the search bar.

#include "platform/ui/TextInput.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui::internal {

class EditingBuffer {
public:
    // Asked before a key press changes the text: the range it replaces and its replacement.
    using ShouldChange = std::function<bool(TextRange, const std::string&)>;

    const std::string& text() const { return text_; }
    // From code: the caret goes to the end and any composition is dropped.
    void setText(std::string text);
    TextRange selection() const { return selection_; }
    void setSelection(TextRange range);
    const std::optional<TextRange>& marked() const { return marked_; }
    std::string markedText() const;
    std::size_t length() const { return length_; }

    // A key press typing `text`: it replaces the composition, else the selection, if
    // `shouldChange` allows. A refused commit drops the composition. True when the text changed.
    bool type(std::string_view text, const ShouldChange& shouldChange);
    // The backspace key: shortens the composition, else removes the selection or the character
    // before the caret if `shouldChange` allows. True when the text changed.
    bool deleteBackward(const ShouldChange& shouldChange);
    // An input method's composition replaces the previous one (or the selection); an empty one
    // ends it. Never asks. True when the text changed.
    bool setMarkedText(std::string_view markedText, TextRange selectedRange);
    // Keeps the composed text as it stands, without asking (editing ended).
    void keepMarkedText() { marked_.reset(); }

private:
    void replace(TextRange range, std::string_view replacement);

    std::string text_;
    std::size_t length_ = 0;
    TextRange selection_;
    std::optional<TextRange> marked_;
};

} // namespace ui::internal
