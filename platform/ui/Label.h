#pragma once

#include "platform/graphics/Painter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

#include <optional>

namespace ui {

// Text, plain or attributed, drawn centred vertically in the label's bounds and measured
// with the current text measurer (gfx::TextMeasurer::current()). A label takes no touches
// unless told to.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const gfx::Rect& frame = {});
    explicit Label(const gfx::Rect& frame = {});

    const std::string& text() const { return text_; }
    // Replaces any attributed text.
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(gfx::Font font) { font_ = std::move(font); }
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(gfx::Color color) { textColor_ = color; }
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color) { highlightedTextColor_ = color; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isEnabled() const { return enabled_; }
    // A disabled label draws its text dimmed.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment) { alignment_ = alignment; }
    // 0 is any number of lines.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode) { lineBreakMode_ = mode; }
    // A copy of the text drawn under it in this colour, moved by the offset; none by default.
    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color) { shadowColor_ = color; }
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset) { shadowOffset_ = offset; }

    // A single line of plain text too wide for the bounds is drawn in a smaller font, down to
    // minimumScaleFactor of the font's size, before it is cut; off by default.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    // 0 to 1; 0 lets the font shrink as far as the text needs.
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
    // The font the text is drawn in within the label's width: the label's own, or a smaller one
    // as adjustsFontSizeToFitWidth allows.
    gfx::Font displayedFont() const;

    // Attributed text; its unset attributes fall back to the label's font and colour.
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    // Also sets the plain text to the attributed text's.
    void setAttributedText(std::optional<AttributedString> text);

    // One line: the text's natural width. Several lines: wrapped to the given width (to the
    // natural width when the given one is not positive); so sizeToFit keeps the width of a
    // label of several lines and fits its height to the text.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // The size of the text laid out within `bounds`, before it is centred.
    gfx::Size textSizeInWidth(double width, int lines) const;

    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override { return text_; }

protected:
    // The colour the plain text is drawn in now.
    gfx::Color currentTextColor() const;
    // The attributed text as drawn: subclasses add their own attributes (links).
    virtual AttributedString textForLayout() const;
    virtual bool usesAttributedLayout() const;
    // Where the text block goes: centred vertically unless a subclass says otherwise.
    virtual double textTop(double textHeight) const;

private:
    std::string text_;
    gfx::Font font_ = gfx::Font::systemFont(17);
    gfx::Color textColor_ = gfx::Color::black();
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    int numberOfLines_ = 1;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_ {0, -1};
    std::optional<AttributedString> attributedText_;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
};

} // namespace ui
