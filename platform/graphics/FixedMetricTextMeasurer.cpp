/*
 * Measures text by arithmetic alone, without any font. The text is decoded to code points and
 * split at newlines into paragraphs of glyphs with fixed advances; each paragraph adds one or more
 * line widths to a shared list. The line and height limits then decide how many of those lines
 * count, and the size follows from the widest kept line and their number.
 */
#include "platform/graphics/FixedMetricTextMeasurer.h"

#include "platform/graphics/LineBreaking.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfx {

namespace {

// Decodes UTF-8; a malformed byte counts as one replacement character.
std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start one.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            value = value << 6 | (next & 0x3f);
        }
        if (!valid) {
            result.push_back(0xfffd);
            // Only one byte is skipped, so a valid character after a broken sequence survives: the
            // bytes E4 41 give U+FFFD and then "A".
            ++i;
            continue;
        }
        result.push_back(value);
        i += length;
    }
    return result;
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3)
        || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
        || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

// U+3000 also lies in a range of isWide(), so it advances as a wide character but hangs at a line
// end like other blanks.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

struct Glyph {
    char32_t character;
    double advance;
    bool space;
    bool wide;
};

// Widths of the lines of one paragraph; trailing blanks hang and do not count.
void wrapParagraph(const std::vector<Glyph>& glyphs, double maxWidth, bool byChar, std::vector<double>& lines)
{
    auto contentWidth = [&](std::size_t begin, std::size_t end) {
        while (end > begin && glyphs[end - 1].space)
            --end;
        double width = 0;
        for (std::size_t k = begin; k < end; ++k)
            width += glyphs[k].advance;
        return width;
    };
    // Reads the glyph before k, so k must be at least 1. The punctuation rule is asked before
    // byChar and therefore binds character wrapping too.
    auto breaksBefore = [&](std::size_t k) {
        const Glyph& previous = glyphs[k - 1];
        if (previous.space)
            return true;
        if (!punctuationAllowsBreak(previous.character, glyphs[k].character))
            return false;
        return byChar || previous.wide || glyphs[k].wide;
    };

    std::size_t lineStart = 0;
    std::size_t lastBreak = 0;
    double width = 0;
    std::size_t i = 0;
    while (i < glyphs.size()) {
        const Glyph& glyph = glyphs[i];
        // Blanks never start a new line themselves, even past maxWidth; the next visible glyph
        // does.
        if (glyph.space) {
            width += glyph.advance;
            ++i;
            continue;
        }
        if (i > lineStart && breaksBefore(i))
            lastBreak = i;
        // Requiring a glyph on the line already guarantees progress when maxWidth is narrower than
        // one glyph. The small tolerance keeps rounding in the sum from wrapping text that fits
        // exactly.
        if (i > lineStart && width + glyph.advance > maxWidth + 1e-9) {
            // Falls back to splitting inside a word when the line offers no break. With advances
            // of 5 and maxWidth 20, "ab cd" reaches 25 at "d", goes back to the break before "c"
            // and yields two lines of width 10.
            const std::size_t end = lastBreak > lineStart ? lastBreak : i;
            lines.push_back(contentWidth(lineStart, end));
            lineStart = end;
            lastBreak = end;
            width = 0;
            // Glyphs between the break and the overflow are walked again, since they now count
            // towards the new line.
            i = end;
            continue;
        }
        width += glyph.advance;
        ++i;
    }
    // Runs for an empty paragraph too, so a blank line still takes up height.
    lines.push_back(contentWidth(lineStart, glyphs.size()));
}

} // namespace

MeasuredText FixedMetricTextMeasurer::measure(std::string_view text, const Font& font, const TextLayoutOptions& options) const
{
    if (text.empty())
        return {};
    // A single line in any mode but the two wrapping ones is measured whole and cut to maxWidth at
    // the end.
    const bool wraps = std::isfinite(options.maxWidth)
        && !(options.maxLines == 1 && options.lineBreak != LineBreakMode::WordWrap
            && options.lineBreak != LineBreakMode::CharWrap);

    std::vector<double> lines;
    std::vector<Glyph> paragraph;
    auto finishParagraph = [&] {
        if (wraps) {
            wrapParagraph(paragraph, options.maxWidth, options.lineBreak == LineBreakMode::CharWrap, lines);
        } else {
            double width = 0;
            for (const Glyph& glyph : paragraph)
                width += glyph.advance;
            // Trailing blanks count here, unlike in wrapped lines.
            lines.push_back(width);
        }
        paragraph.clear();
    };
    for (char32_t c : codePoints(text)) {
        if (c == '\n') {
            finishParagraph();
            continue;
        }
        // Dropped so that CR LF makes one line break.
        if (c == '\r')
            continue;
        const bool wide = isWide(c);
        const double advance = (wide ? metrics_.wideAdvance : metrics_.narrowAdvance) * font.pointSize;
        paragraph.push_back({c, advance, isSpace(c), wide});
    }
    finishParagraph();

    std::size_t keep = lines.size();
    if (options.maxLines > 0)
        keep = std::min(keep, static_cast<std::size_t>(options.maxLines));
    const double lineHeight = metrics_.lineHeight * font.pointSize;
    if (std::isfinite(options.maxHeight) && lineHeight > 0) {
        // At point size 10 and line height 1.2, a maxHeight of 30 fits two lines and 36 fits
        // three. One line is kept even when none fits.
        const auto fitting = static_cast<std::size_t>(std::floor(options.maxHeight / lineHeight + 1e-9));
        keep = std::min(keep, std::max<std::size_t>(fitting, 1));
    }

    double width = 0;
    for (std::size_t k = 0; k < keep; ++k)
        width = std::max(width, lines[k]);
    // A glyph or unwrapped line wider than the limit would otherwise report more than maxWidth.
    if (std::isfinite(options.maxWidth))
        width = std::min(width, std::max(options.maxWidth, 0.0));
    return {{width, lineHeight * static_cast<double>(keep)}, static_cast<int>(keep)};
}

} // namespace gfx
