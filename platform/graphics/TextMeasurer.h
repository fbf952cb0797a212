#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Size.h"

#include <limits>
#include <memory>
#include <string_view>

namespace gfx {

// How text that does not fit is broken. Every mode but CharWrap wraps at word boundaries
// (a word wider than the line is broken between characters); the truncating modes put an
// ellipsis into the last line kept when maxLines cuts the text; Clip and the truncating
// modes keep a single line unbroken when maxLines is 1.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextLayoutOptions {
    // Points; an unlimited width means one line per paragraph.
    double maxWidth = std::numeric_limits<double>::infinity();
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    // 0 keeps every line.
    int maxLines = 0;
    // Points; keeps only the lines that fit whole, but always the first.
    double maxHeight = std::numeric_limits<double>::infinity();
};

struct MeasuredText {
    // Points, fractional: the widest kept line and the height of the kept lines.
    Size size;
    int lineCount = 0;
};

// Measures text as it will be drawn. Every method may be called from any thread at once.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The empty text measures 0 × 0 with no lines.
    virtual MeasuredText measure(std::string_view text, const Font& font, const TextLayoutOptions& options = {}) const = 0;
    // The height of one line of Latin text in the font, in points.
    virtual double lineHeight(const Font& font) const = 0;

    Size sizeOfLine(std::string_view text, const Font& font) const { return measure(text, font).size; }
    Size sizeOfText(std::string_view text, const Font& font, double maxWidth,
        LineBreakMode lineBreak = LineBreakMode::WordWrap, int maxLines = 0) const
    {
        return measure(text, font, {maxWidth, lineBreak, maxLines}).size;
    }

    // The measurer in use: the Pango measurer unless a test installed another.
    static std::shared_ptr<const TextMeasurer> current();
    // nullptr restores the Pango measurer.
    static void setCurrent(std::shared_ptr<const TextMeasurer> measurer);
};

} // namespace gfx
