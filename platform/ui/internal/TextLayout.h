#pragma once

// Internal to platform/ui: lays out attributed text, which the painter draws only in one
// style at a time, as fragments of one style each.

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AttributedString.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ui::internal {

struct TextFragment {
    std::string text;
    gfx::Font font;
    gfx::Color color;
    bool underline = false;
    std::optional<std::string> link;
    // In the layout's coordinates: origin at the top left of the text block.
    gfx::Rect rect;
    // UTF-16 range in the attributed text.
    std::size_t location = 0;
    std::size_t length = 0;
};

struct TextBlock {
    std::vector<TextFragment> fragments;
    // The widest line and the height of the kept lines, line spacing between them included.
    gfx::Size size;
    int lineCount = 0;
};

struct TextBlockOptions {
    double maxWidth = std::numeric_limits<double>::infinity();
    // 0 keeps every line.
    int maxLines = 0;
    gfx::LineBreakMode lineBreak = gfx::LineBreakMode::WordWrap;
    gfx::TextAlignment alignment = gfx::TextAlignment::Left;
    gfx::Font font = gfx::Font::systemFont(17);
    gfx::Color color = gfx::Color::black();
};

// Words break at spaces and around East Asian wide characters, never before closing or after
// opening punctuation (gfx/LineBreaking.h); a word wider than the line breaks between
// characters; "\n" ends a line.
TextBlock layoutText(const AttributedString& text, const TextBlockOptions& options, const gfx::TextMeasurer& measurer);

void drawTextBlock(gfx::Painter& painter, const TextBlock& block, gfx::Point origin);

} // namespace ui::internal
