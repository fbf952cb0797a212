#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// A range of text in UTF-16 units.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// What the keyboard (and an input method) does to a text input: the keys a person presses.
// Every change goes through the input's delegate as a key press would.
class TextInput {
public:
    virtual ~TextInput() = default;

    // Types `text` at the selection, replacing marked text if there is some.
    virtual void insertText(std::string_view text) = 0;
    // Removes the character before the caret (or the selection, or one character of the
    // marked text).
    virtual void deleteBackward() = 0;
    // An input method's composition: shown in the text but not yet typed. `selectedRange` is
    // within the marked text.
    virtual void setMarkedText(std::string_view markedText, TextRange selectedRange) = 0;
    // Types the marked text as it stands.
    virtual void unmarkText() = 0;
    // The composition's range in the text; nothing when there is none.
    virtual std::optional<TextRange> markedTextRange() const = 0;
    virtual bool hasText() const = 0;

    virtual KeyboardType keyboardType() const = 0;
    virtual ReturnKeyType returnKeyType() const = 0;
    virtual bool isReturnKeyEnabled() const = 0;
    // Does nothing while the return key is disabled.
    virtual void pressReturnKey() = 0;
};

} // namespace ui
