/*
 * Breaks attributed text into lines and turns it into fragments of one style each, placed and
 * ready to draw. The text is first decoded into characters that know both their byte and their
 * UTF-16 place, and later steps refer to text by character index. splitWords measures words as
 * pieces that stay within one run, layout fills lines with them and drops lines past the bound,
 * and place turns the pieces into rectangles. The ellipsis passes from truncateTail to place
 * through members that nothing resets, so a Layouter serves one layout.
 */
#include "platform/ui/internal/TextLayout.h"

#include "platform/graphics/LineBreaking.h"

#include <algorithm>
#include <cmath>

namespace ui::internal {

namespace {

// One decoded character with its place in two encodings: the bytes serve to cut substrings out of
// the UTF-8 text, the units to match runs and to report fragment ranges.
struct Character {
    char32_t code = 0;
    std::size_t byte = 0;
    std::size_t bytes = 0;
    std::size_t unit = 0; // UTF-16 location
    std::size_t units = 0;
};

// Walks the UTF-8 text once, so the entries are in order and cover its bytes without gaps;
// substring relies on that. For the bytes E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC,
// giving one entry of three bytes and one unit.
std::vector<Character> characters(const std::string& text)
{
    std::vector<Character> result;
    std::size_t unit = 0;
    for (std::size_t byte = 0; byte < text.size();) {
        const auto lead = static_cast<unsigned char>(text[byte]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            code = lead & 0x1F;
        }
        // A sequence cut off by the end of the text counts as one byte, so neither the loop below
        // nor a later substr reads past the end.
        if (byte + length > text.size())
            length = 1;
        if (length > 1) {
            for (std::size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[byte + k]) & 0x3F);
        }
        // Code points from 0x10000 up take a surrogate pair in UTF-16: after "a", a four-byte
        // emoji has byte 1, unit 1 and units 2, and the next character starts at byte 5, unit 3.
        const std::size_t units = code >= 0x10000 && length == 4 ? 2 : 1;
        result.push_back(Character{code, byte, length, unit, units});
        byte += length;
        unit += units;
    }
    return result;
}

// Code ranges, largely East Asian, whose characters may have a line break on either side, so that
// text written without spaces can wrap.
bool isWide(char32_t code)
{
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3)
        || (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60)
        || (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

bool isSpace(char32_t code)
{
    return code == ' ' || code == '\t' || code == 0x3000 || code == 0x00A0;
}

bool isLineEnd(char32_t code)
{
    return code == '\n' || code == '\r' || code == 0x2028 || code == 0x2029;
}

// Between two characters that are not spaces.
bool breaksBetween(char32_t before, char32_t after, bool everyCharacter)
{
    // Punctuation is asked first, so its rule holds in character wrapping as well.
    if (!gfx::punctuationAllowsBreak(before, after))
        return false;
    // One wide neighbour is enough: a Latin letter followed by a Hangul syllable may break there,
    // two Latin letters only when everyCharacter is set.
    return everyCharacter || isWide(before) || isWide(after);
}

// A piece of one run, drawn in one style.
struct Piece {
    // Index into the text's runs, and so into fonts_ and colors_ too.
    std::size_t run = 0;
    std::size_t firstCharacter = 0;
    // At least 1 in each piece made here; place subtracts 1 from it to find the last character.
    std::size_t characterCount = 0;
    double width = 0;
    double height = 0;
};

struct Word {
    std::vector<Piece> pieces;
    // Set for a line end, which has no pieces and no width.
    bool newline = false;
    double width = 0;
    // The width without its trailing spaces, which may hang past the line's end.
    double visibleWidth = 0;
};

struct Line {
    std::vector<Piece> pieces;
    double width = 0;
    // Alignment and the block's width go by this one, while the next word starts from width.
    double visibleWidth = 0;
    double height = 0;
};

class Layouter {
public:
    // Resolves each run's font and colour once, falling back to the options, then notes the run of
    // each character. The text, options and measurer are kept by reference and must outlive the
    // object.
    Layouter(const AttributedString& text, const TextBlockOptions& options, const gfx::TextMeasurer& measurer)
        : text_(text), options_(options), measurer_(measurer), characters_(characters(text.text()))
    {
        for (const auto& run : text.runs()) {
            fonts_.push_back(run.attributes.font.value_or(options.font));
            colors_.push_back(run.attributes.color.value_or(options.color));
        }
        runOfCharacter_.resize(characters_.size());
        std::size_t run = 0;
        for (std::size_t index = 0; index < characters_.size(); ++index) {
            // The run index only moves forward, which needs the runs in text order. With runs of 3
            // and 4 units, the character at unit 3 reaches the first run's end (0 + 3) and goes to
            // run 1. A character past the end of the last run stays with that run.
            while (run + 1 < text.runs().size()
                && characters_[index].unit >= text.runs()[run].location + text.runs()[run].length)
                ++run;
            runOfCharacter_[index] = run;
        }
    }

    TextBlock layout()
    {
        std::vector<Word> words = splitWords();
        std::vector<Line> lines;
        Line current;
        // False right after finish, so that a line end as the last character adds no empty line:
        // "a\n" gives one line, "a\n\nb" gives three.
        bool lineOpen = false;
        // A width of zero or less means no limit; infinity lets the comparisons below work
        // unchanged.
        const double maxWidth = options_.maxWidth > 0 ? options_.maxWidth : std::numeric_limits<double>::infinity();
        auto finish = [&] {
            lines.push_back(std::move(current));
            current = Line{};
            lineOpen = false;
        };
        for (auto& word : words) {
            if (word.newline) {
                finish();
                continue;
            }
            lineOpen = true;
            // The 0.001 absorbs rounding in the summed widths. With 70 used of 100, a word of 30
            // followed by a space of 5 still fits, because only its visible 30 counts.
            if (current.pieces.empty() || current.width + word.visibleWidth <= maxWidth + 0.001) {
                append(current, word);
                continue;
            }
            finish();
            lineOpen = true;
            if (word.visibleWidth <= maxWidth + 0.001) {
                append(current, word);
                continue;
            }
            // A word wider than the line breaks between its characters.
            for (const Piece& piece : word.pieces) {
                // Each character becomes a piece of its own, measured alone; the punctuation rules
                // are not consulted here.
                for (std::size_t k = 0; k < piece.characterCount; ++k) {
                    Piece single = measure(piece.run, piece.firstCharacter + k, 1);
                    // Without the check for pieces, a character wider than the limit would close
                    // an empty line before itself.
                    if (!current.pieces.empty() && current.width + single.width > maxWidth + 0.001)
                        finish();
                    lineOpen = true;
                    addPiece(current, single, isSpace(characters_[single.firstCharacter].code));
                }
            }
        }
        if (lineOpen || lines.empty())
            finish();
        if (characters_.empty())
            lines.clear();

        bool cut = false;
        // place has to know that lines were dropped, because only then may the last kept line get
        // an ellipsis.
        if (options_.maxLines > 0 && static_cast<int>(lines.size()) > options_.maxLines) {
            lines.resize(static_cast<std::size_t>(options_.maxLines));
            cut = true;
        }
        return place(lines, cut, maxWidth);
    }

private:
    // The characters must all belong to the given run, as one font measures them. The height is at
    // least the font's line height, so low glyphs do not make a line shallower.
    Piece measure(std::size_t run, std::size_t first, std::size_t count)
    {
        Piece piece{run, first, count, 0, 0};
        const gfx::MeasuredText measured = measurer_.measure(substring(first, count), fonts_[run]);
        piece.width = measured.size.width;
        piece.height = std::max(measured.size.height, measurer_.lineHeight(fonts_[run]));
        return piece;
    }

    // Cuts from the first character's byte to the end of the last one, so multi-byte characters
    // stay whole.
    std::string substring(std::size_t first, std::size_t count) const
    {
        if (count == 0)
            return {};
        const Character& start = characters_[first];
        const Character& last = characters_[first + count - 1];
        return text_.text().substr(start.byte, last.byte + last.bytes - start.byte);
    }

    // A space widens the line but leaves visibleWidth behind, until a later non-space piece takes
    // it in.
    static void addPiece(Line& line, const Piece& piece, bool space)
    {
        line.pieces.push_back(piece);
        line.width += piece.width;
        if (!space)
            line.visibleWidth = line.width;
        line.height = std::max(line.height, piece.height);
    }

    // Spaces that hung at the end of the line now lie before the new word and count as visible:
    // width 50 with 45 visible, plus a word of 35 with 30 visible, gives 85 and 80.
    static void append(Line& line, const Word& word)
    {
        const double before = line.width;
        for (const auto& piece : word.pieces) {
            line.pieces.push_back(piece);
            line.height = std::max(line.height, piece.height);
        }
        line.width = before + word.width;
        line.visibleWidth = before + word.visibleWidth;
    }

    // The words cover the characters in order, with each line end as a word of its own. Runs play
    // no part in where a word ends, so a word in two styles stays together as several pieces.
    std::vector<Word> splitWords()
    {
        std::vector<Word> words;
        const bool everyCharacter = options_.lineBreak == gfx::LineBreakMode::CharWrap;
        std::size_t index = 0;
        while (index < characters_.size()) {
            const char32_t code = characters_[index].code;
            if (isLineEnd(code)) {
                Word word;
                word.newline = true;
                words.push_back(word);
                // "\r\n" is one line end.
                index += (code == '\r' && index + 1 < characters_.size() && characters_[index + 1].code == '\n') ? 2 : 1;
                continue;
            }
            // The word: one wide character, or a run of other non-space characters, held
            // together with punctuation that may not start or end a line; then the spaces that
            // follow it.
            std::size_t end = index + 1;
            if (!isSpace(code)) {
                while (end < characters_.size() && !isSpace(characters_[end].code) && !isLineEnd(characters_[end].code)
                    && !breaksBetween(characters_[end - 1].code, characters_[end].code, everyCharacter))
                    ++end;
            }
            std::size_t visibleEnd = end;
            // In character wrapping a space is a word of its own, so it is not attached to the
            // character before it.
            if (!everyCharacter) {
                while (end < characters_.size() && isSpace(characters_[end].code))
                    ++end;
            }
            // A word that begins with a space, as at the start of the text or after a line end,
            // has no visible part.
            if (isSpace(code))
                visibleEnd = index;
            Word word;
            double visible = 0;
            // Splits the word where the run changes and where its trailing spaces begin, so that
            // each piece has one font and the visible part a width of its own. "ab  " in one run,
            // with 20 for the letters and 8 for the spaces, gives two pieces, width 28 and visible
            // 20.
            for (std::size_t from = index; from < end;) {
                const std::size_t run = runOfCharacter_[from];
                std::size_t to = from;
                while (to < end && runOfCharacter_[to] == run)
                    ++to;
                if (from < visibleEnd) {
                    const std::size_t visibleTo = std::min(to, visibleEnd);
                    Piece visiblePiece = measure(run, from, visibleTo - from);
                    // Worked out before word.width grows, so it counts the earlier pieces and this
                    // one; the last visible piece sets the final value.
                    visible = word.width + visiblePiece.width;
                    if (visibleTo < to) {
                        Piece rest = measure(run, visibleTo, to - visibleTo);
                        word.pieces.push_back(visiblePiece);
                        word.pieces.push_back(rest);
                        word.width += visiblePiece.width + rest.width;
                    } else {
                        word.pieces.push_back(visiblePiece);
                        word.width += visiblePiece.width;
                    }
                } else {
                    Piece piece = measure(run, from, to - from);
                    word.pieces.push_back(piece);
                    word.width += piece.width;
                }
                from = to;
            }
            word.visibleWidth = visible;
            words.push_back(std::move(word));
            index = end;
        }
        return words;
    }

    // Makes room for the ellipsis, which place then adds as a fragment of its own. A line without
    // pieces gets none.
    void truncateTail(Line& line, double maxWidth)
    {
        if (line.pieces.empty())
            return;
        // Noted before characters are dropped: the ellipsis keeps this run's font and colour even
        // if the whole piece goes.
        const std::size_t run = line.pieces.back().run;
        const std::string ellipsis = "\u2026";
        const double ellipsisWidth = measurer_.measure(ellipsis, fonts_[run]).size.width;
        // Drop characters from the end until the ellipsis fits.
        while (!line.pieces.empty() && line.visibleWidth + ellipsisWidth > maxWidth + 0.001) {
            // With characters 10 wide, an ellipsis of 10 and a limit of 60, "abcdef" needs 70 and
            // loses its "f"; "abcde" needs exactly 60 and the loop ends.
            Piece& last = line.pieces.back();
            if (last.characterCount <= 1) {
                line.pieces.pop_back();
            } else {
                // Measured anew, since the width of a text need not be the sum of its characters'
                // widths.
                last = measure(last.run, last.firstCharacter, last.characterCount - 1);
            }
            double width = 0;
            for (const auto& piece : line.pieces)
                width += piece.width;
            line.width = line.visibleWidth = width;
        }
        ellipsisRun_ = run;
        line.width += ellipsisWidth;
        line.visibleWidth = line.width;
        ellipsisWidth_ = ellipsisWidth;
        hasEllipsis_ = true;
    }

    TextBlock place(std::vector<Line>& lines, bool cut, double maxWidth)
    {
        TextBlock block;
        // Has to come before the widths are read below, since it changes the last line's. In the
        // other modes the lines end without a mark.
        if (cut && !lines.empty() && options_.lineBreak == gfx::LineBreakMode::TruncateTail)
            truncateTail(lines.back(), maxWidth);
        double blockWidth = 0;
        for (auto& line : lines) {
            // A line left by a line end alone has no pieces to give it a height, so it takes that
            // of the options' font.
            if (line.height == 0)
                line.height = measurer_.lineHeight(options_.font);
            blockWidth = std::max(blockWidth, line.visibleWidth);
        }
        // With a limit, lines are aligned inside it; without one, inside the widest line, as x
        // would otherwise be infinite. For a limit of 100 and a visible width of 60, Center gives
        // x = 20 and Right gives x = 40.
        const double alignWidth = std::isfinite(maxWidth) ? maxWidth : blockWidth;
        double y = 0;
        for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
            const Line& line = lines[lineIndex];
            if (lineIndex > 0)
                y += text_.lineSpacing();
            double x = 0;
            switch (options_.alignment) {
            case gfx::TextAlignment::Center: x = (alignWidth - line.visibleWidth) / 2; break;
            case gfx::TextAlignment::Right: x = alignWidth - line.visibleWidth; break;
            default: break;
            }
            for (const Piece& piece : line.pieces) {
                TextFragment fragment;
                fragment.text = substring(piece.firstCharacter, piece.characterCount);
                fragment.font = fonts_[piece.run];
                fragment.color = colors_[piece.run];
                const auto& attributes = text_.runs()[piece.run].attributes;
                fragment.underline = attributes.underline;
                fragment.link = attributes.link;
                // Pieces stand on the line's bottom edge: one of height 20 in a line of 30 begins
                // 10 below its top.
                fragment.rect = {x, y + line.height - piece.height, piece.width, piece.height};
                fragment.location = characters_[piece.firstCharacter].unit;
                const Character& last = characters_[piece.firstCharacter + piece.characterCount - 1];
                fragment.length = last.unit + last.units - fragment.location;
                block.fragments.push_back(std::move(fragment));
                x += piece.width;
            }
            if (hasEllipsis_ && lineIndex + 1 == lines.size()) {
                // x is now past the last piece. The length stays 0, as the ellipsis stands for no
                // characters of the text, and it takes over neither underline nor link.
                TextFragment fragment;
                fragment.text = "\u2026";
                fragment.font = fonts_[ellipsisRun_];
                fragment.color = colors_[ellipsisRun_];
                const double height = measurer_.lineHeight(fragment.font);
                fragment.rect = {x, y + line.height - height, ellipsisWidth_, height};
                fragment.location = text_.length();
                block.fragments.push_back(std::move(fragment));
            }
            y += line.height;
        }
        block.size = {blockWidth, y};
        block.lineCount = static_cast<int>(lines.size());
        return block;
    }

    const AttributedString& text_;
    const TextBlockOptions& options_;
    const gfx::TextMeasurer& measurer_;
    std::vector<Character> characters_;
    // Parallel to characters_: the same index gives a character and its run.
    std::vector<std::size_t> runOfCharacter_;
    std::vector<gfx::Font> fonts_;
    std::vector<gfx::Color> colors_;
    bool hasEllipsis_ = false;
    std::size_t ellipsisRun_ = 0;
    double ellipsisWidth_ = 0;
};

} // namespace

TextBlock layoutText(const AttributedString& text, const TextBlockOptions& options, const gfx::TextMeasurer& measurer)
{
    // The result then has no fragments and a line count of 0.
    if (text.text().empty())
        return {};
    return Layouter(text, options, measurer).layout();
}

void drawTextBlock(gfx::Painter& painter, const TextBlock& block, gfx::Point origin)
{
    for (const auto& fragment : block.fragments) {
        gfx::TextStyle style;
        style.font = fragment.font;
        style.color = fragment.color;
        // Only a position: the fragment's measured size is not handed on.
        const gfx::Rect at{origin.x + fragment.rect.x(), origin.y + fragment.rect.y(), 0, 0};
        painter.drawText(fragment.text, at, style);
        if (fragment.underline) {
            painter.setStrokeColor(fragment.color);
            // A sixteenth of the point size, but at least 0.5: 17 points give 1.0625, while 6
            // points would give 0.375 and get 0.5.
            painter.setLineWidth(std::max(0.5, fragment.font.pointSize / 16));
            const double y = origin.y + fragment.rect.maxY() - 1;
            painter.strokeLine({origin.x + fragment.rect.minX(), y}, {origin.x + fragment.rect.maxX(), y});
        }
    }
}

} // namespace ui::internal
