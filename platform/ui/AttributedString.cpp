/*
 * Keeps a text as a list of runs that cover it end to end in UTF-16 units, with no empty run and
 * no two neighbours of equal attributes. Every attribute setter goes through change, which cuts
 * the runs at the ends of the range, edits the runs between the cuts and merges what came out
 * equal. Append ends in the same merge, and runsEqual relies on it to compare run by run.
 */
#include "platform/ui/AttributedString.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace ui {

AttributedString::AttributedString(std::string text, TextRunAttributes attributes)
    : text_(std::move(text))
    , length_(fnd::utf16Length(text_))
{
    // An empty text has no run at all, so code that reads the runs must allow for an empty list.
    if (length_ > 0)
        runs_.push_back(Run{0, length_, std::move(attributes)});
}

// Cuts the run that holds location in two, both with the same attributes: a run of 10 units at 0
// cut at 4 becomes 4 units at 0 and 6 at 4. A location on a run's edge or outside the text changes
// nothing.
void AttributedString::splitAt(std::size_t location)
{
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        Run& run = runs_[index];
        if (location > run.location && location < run.location + run.length) {
            Run tail{location, run.location + run.length - location, run.attributes};
            run.length = location - run.location;
            // The insert may move the runs in memory, so run must not be used after it.
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(tail));
            return;
        }
    }
}

void AttributedString::merge()
{
    std::vector<Run> merged;
    for (auto& run : runs_) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

template <typename Change>
void AttributedString::change(std::size_t location, std::size_t length, Change&& apply)
{
    // Narrowed to whole characters: the start moves forward, the end back.
    const std::size_t start = std::min(location, length_);
    // Compared with what is left after start, so that a huge length cannot overflow the sum.
    const std::size_t end = start + std::min(length, length_ - start);
    const std::size_t from = fnd::utf16Length(std::string_view(text_).substr(0, fnd::byteOffsetOfUtf16Location(text_, start)));
    const std::size_t to = fnd::utf16Length(fnd::utf16Prefix(text_, end));
    // A range that covers only half of a surrogate pair narrows to nothing.
    if (to <= from)
        return;
    splitAt(from);
    splitAt(to);
    for (auto& run : runs_) {
        if (run.location >= from && run.location + run.length <= to)
            apply(run.attributes);
    }
    // Undoes cuts that made no difference, as when the range already had the attribute.
    merge();
}

void AttributedString::setFont(const gfx::Font& font, std::size_t location, std::size_t length)
{
    change(location, length, [&](TextRunAttributes& attributes) { attributes.font = font; });
}

void AttributedString::setColor(gfx::Color color, std::size_t location, std::size_t length)
{
    change(location, length, [&](TextRunAttributes& attributes) { attributes.color = color; });
}

void AttributedString::setUnderline(bool underline, std::size_t location, std::size_t length)
{
    change(location, length, [&](TextRunAttributes& attributes) { attributes.underline = underline; });
}

void AttributedString::setLink(std::string address, std::size_t location, std::size_t length)
{
    // Copied for each run, since the range may span several; a move would leave later runs an
    // empty address.
    change(location, length, [&](TextRunAttributes& attributes) { attributes.link = address; });
}

TextRunAttributes AttributedString::attributesAt(std::size_t location) const
{
    for (const auto& run : runs_) {
        if (location >= run.location && location < run.location + run.length)
            return run.attributes;
    }
    return runs_.empty() ? TextRunAttributes{} : runs_.back().attributes;
}

void AttributedString::append(const AttributedString& other)
{
    // Taken before the length grows: it is where the other text's first run lands. The line
    // spacing stays this text's own.
    const std::size_t offset = length_;
    text_ += other.text_;
    length_ += other.length_;
    for (const auto& run : other.runs_)
        runs_.push_back(Run{run.location + offset, run.length, run.attributes});
    merge();
}

bool AttributedString::runsEqual(const AttributedString& other) const
{
    if (runs_.size() != other.runs_.size())
        return false;
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        const Run& a = runs_[index];
        const Run& b = other.runs_[index];
        if (a.location != b.location || a.length != b.length || !(a.attributes == b.attributes))
            return false;
    }
    return true;
}

} // namespace ui
