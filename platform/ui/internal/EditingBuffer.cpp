/*
 * Edits the text for key presses and input methods, with positions and lengths counted in UTF-16
 * units although the text sits in a std::string. Typing, deleting and composing start from the
 * composition if there is one and otherwise from the selection, and hand the range to replace.
 * That refreshes the cached length, puts the caret behind the new text and ends the composition,
 * so setMarkedText has to mark its range again afterwards.
 */
#include "platform/ui/internal/EditingBuffer.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace ui::internal {

void EditingBuffer::setText(std::string text)
{
    text_ = std::move(text);
    length_ = fnd::utf16Length(text_);
    selection_ = {length_, 0};
    marked_.reset();
}

// Clamps to the text: with 5 units, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}. The location
// is limited first so that length_ - location cannot wrap below zero.
void EditingBuffer::setSelection(TextRange range)
{
    const std::size_t location = std::min(range.location, length_);
    selection_ = {location, std::min(range.length, length_ - location)};
}

std::string EditingBuffer::markedText() const
{
    if (!marked_)
        return {};
    return fnd::utf16Substring(text_, marked_->location, marked_->length);
}

void EditingBuffer::replace(TextRange range, std::string_view replacement)
{
    text_ = fnd::utf16Replace(text_, range.location, range.length, replacement);
    length_ = fnd::utf16Length(text_);
    selection_ = {std::min(length_, range.location + fnd::utf16Length(replacement)), 0};
    marked_.reset();
}

bool EditingBuffer::type(std::string_view text, const ShouldChange& shouldChange)
{
    const TextRange range = marked_ ? *marked_ : selection_;
    const std::string replacement(text);
    if (shouldChange && !shouldChange(range, replacement)) {
        if (!marked_)
            return false;
        // The composed text is already part of text_, so refusing its commit means cutting it out,
        // which is a change to report.
        replace(*marked_, "");
        return true;
    }
    replace(range, replacement);
    return true;
}

bool EditingBuffer::deleteBackward(const ShouldChange& shouldChange)
{
    // A composition shrinks by its last character through setMarkedText, so shouldChange is not
    // asked; once nothing is left, the empty text ends the composition.
    if (marked_) {
        const std::u16string composed = fnd::toUtf16(markedText());
        std::size_t keep = composed.size();
        if (keep > 0)
            keep -= (keep >= 2 && composed[keep - 1] >= 0xDC00 && composed[keep - 1] <= 0xDFFF) ? 2 : 1;
        const std::string shorter = fnd::fromUtf16(composed.substr(0, keep));
        return setMarkedText(shorter, TextRange{fnd::utf16Length(shorter), 0});
    }
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0)
            return false;
        // The character before the caret: two units when it lies outside the BMP.
        const std::string before = fnd::utf16Prefix(text_, range.location);
        const std::u16string units = fnd::toUtf16(before);
        // A low surrogate before the caret means a pair that must go whole: with the caret at 4
        // the range becomes {2, 2}, otherwise {3, 1}.
        const bool pair = units.size() >= 2 && units.back() >= 0xDC00 && units.back() <= 0xDFFF;
        const std::size_t size = pair ? 2 : 1;
        range = {range.location - size, size};
    }
    if (shouldChange && !shouldChange(range, std::string()))
        return false;
    replace(range, "");
    return true;
}

bool EditingBuffer::setMarkedText(std::string_view markedText, TextRange selectedRange)
{
    const TextRange range = marked_ ? *marked_ : selection_;
    if (markedText.empty()) {
        // Worked out before replace resets marked_. Without a composition an empty call leaves the
        // selected text alone and reports no change.
        const bool changed = range.length > 0 && marked_.has_value();
        if (marked_)
            replace(range, "");
        marked_.reset();
        return changed;
    }
    replace(range, markedText);
    const std::size_t length = fnd::utf16Length(markedText);
    marked_ = TextRange{range.location, length};
    // The selected range counts from the start of the marked text: 3 units marked at 10 with {1,
    // 5} select {11, 2}.
    const std::size_t within = std::min(selectedRange.location, length);
    selection_ = {range.location + within, std::min(selectedRange.length, length - within)};
    return true;
}

} // namespace ui::internal
