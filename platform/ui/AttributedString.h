#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// What a range of text looks like; unset attributes fall back to the label's own.
struct TextRunAttributes {
    std::optional<gfx::Font> font;
    std::optional<gfx::Color> color;
    bool underline = false;
    // The address of a link over the range (LinkLabel).
    std::optional<std::string> link;

    friend bool operator==(const TextRunAttributes&, const TextRunAttributes&) = default;
};

// A text with attributes over ranges of it. Locations and lengths count UTF-16 units, as the
// client counts them; a range is clipped to the text and never splits a character (fnd/Text.h).
// The line spacing applies to the whole text.
class AttributedString {
public:
    struct Run {
        std::size_t location = 0; // UTF-16 units
        std::size_t length = 0;
        TextRunAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextRunAttributes attributes = {});

    const std::string& text() const { return text_; }
    std::size_t length() const { return length_; }

    // Sets the attribute over the range, leaving the others as they are.
    void setFont(const gfx::Font& font, std::size_t location, std::size_t length);
    void setColor(gfx::Color color, std::size_t location, std::size_t length);
    void setUnderline(bool underline, std::size_t location, std::size_t length);
    void setLink(std::string address, std::size_t location, std::size_t length);

    // Points added between lines.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing) { lineSpacing_ = spacing; }

    // Runs of equal attributes covering the whole text, in order.
    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at a UTF-16 location; the last run's past the end.
    TextRunAttributes attributesAt(std::size_t location) const;

    void append(const AttributedString& other);

    friend bool operator==(const AttributedString& a, const AttributedString& b)
    {
        return a.text_ == b.text_ && a.lineSpacing_ == b.lineSpacing_ && a.runsEqual(b);
    }

private:
    template <typename Change>
    void change(std::size_t location, std::size_t length, Change&& apply);
    void splitAt(std::size_t location);
    void merge();
    bool runsEqual(const AttributedString& other) const;

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
    double lineSpacing_ = 0;
};

} // namespace ui
