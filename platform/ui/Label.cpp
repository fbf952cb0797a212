/*
 * Measures and draws a block of plain or attributed text. Plain text goes straight to the text
 * measurer and the painter, while attributed text passes through a layout helper that yields
 * positioned fragments; usesAttributedLayout picks the route, and subclasses may override it.
 * text_ mirrors the attributed text's characters, so emptiness is tested the same way on both
 * routes. The label's settings are read afresh for each measurement or drawing, with no layout
 * kept between calls.
 */
#include "platform/ui/Label.h"

#include "platform/foundation/Device.h"
#include "platform/ui/internal/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Sizes are rounded up to whole pixels of the screen, as the platform reports them.
double roundUpToPixels(double points)
{
    const double scale = fnd::Device::current().screenScale();
    const double factor = scale > 0 ? scale : 1;
    // The small subtraction keeps a product that rounding has left a hair above a whole pixel from
    // costing one more. At scale 2, 10.2 points give 20.4 pixels, hence 21 and 10.5 points, while
    // 20.0000001 pixels stay 20.
    return std::ceil(points * factor - 1e-6) / factor;
}

} // namespace

std::shared_ptr<Label> Label::create(const gfx::Rect& frame)
{
    return std::make_shared<Label>(frame);
}

Label::Label(const gfx::Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(std::string text)
{
    text_ = std::move(text);
    attributedText_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text)
{
    // text_ follows so that both stay in step; passing nothing empties the label rather than
    // bringing earlier plain text back.
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->text() : std::string();
}

gfx::Color Label::currentTextColor() const
{
    // Highlighting has an effect only when a highlighted colour is set. Dimming scales the alpha
    // the colour already has, so 0.5 becomes 0.22.
    gfx::Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    if (!enabled_)
        color.alpha *= 0.44;
    return color;
}

bool Label::usesAttributedLayout() const
{
    return attributedText_.has_value();
}

AttributedString Label::textForLayout() const
{
    if (attributedText_)
        return *attributedText_;
    return AttributedString(text_);
}

gfx::Size Label::textSizeInWidth(double width, int lines) const
{
    if (text_.empty())
        return {};
    const auto measurer = gfx::TextMeasurer::current();
    // A width of zero or less means unbounded, which is how sizeThatFits asks for the natural
    // width of a single line.
    const double maxWidth = width > 0 ? width : std::numeric_limits<double>::infinity();
    if (usesAttributedLayout()) {
        internal::TextBlockOptions options;
        options.maxWidth = maxWidth;
        options.maxLines = lines;
        options.lineBreak = lineBreakMode_;
        options.alignment = alignment_;
        options.font = font_;
        options.color = currentTextColor();
        return internal::layoutText(textForLayout(), options, *measurer).size;
    }
    gfx::TextLayoutOptions options;
    options.maxWidth = maxWidth;
    options.lineBreak = lineBreakMode_;
    options.maxLines = lines;
    return measurer->measure(text_, font_, options).size;
}

gfx::Font Label::displayedFont() const
{
    const double width = bounds().width();
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || usesAttributedLayout() || text_.empty() || !(width > 0))
        return font_;
    const auto measurer = gfx::TextMeasurer::current();
    const double natural = measurer->sizeOfLine(text_, font_).width;
    if (natural <= width)
        return font_;
    // At 17 points, a text 125 wide in a width of 100 is first tried at 13.6; each of at most four
    // further steps takes off 2 percent, 13.328 being the next. A minimum factor of 0.9 would stop
    // it at 15.3, even if the text is still too wide.
    const double smallest = font_.pointSize * std::clamp(minimumScaleFactor_, 0.0, 1.0);
    gfx::Font fitted = font_;
    // Widths grow with the size nearly in proportion; the few steps down catch what rounds over.
    fitted.pointSize = std::max(smallest, font_.pointSize * width / natural);
    for (int step = 0; step < 4 && fitted.pointSize > smallest && measurer->sizeOfLine(text_, fitted).width > width; ++step)
        fitted.pointSize = std::max(smallest, fitted.pointSize * 0.98);
    return fitted;
}

gfx::Size Label::sizeThatFits(gfx::Size size) const
{
    const double width = numberOfLines_ == 1 ? 0 : size.width;
    const gfx::Size measured = textSizeInWidth(width, numberOfLines_);
    return {roundUpToPixels(measured.width), roundUpToPixels(measured.height)};
}

double Label::textTop(double textHeight) const
{
    return bounds().y() + (bounds().height() - textHeight) / 2;
}

void Label::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    if (text_.empty())
        return;
    const auto measurer = gfx::TextMeasurer::current();
    if (usesAttributedLayout()) {
        internal::TextBlockOptions options;
        options.maxWidth = rect.width() > 0 ? rect.width() : std::numeric_limits<double>::infinity();
        options.maxLines = numberOfLines_;
        options.lineBreak = lineBreakMode_;
        options.alignment = alignment_;
        options.font = font_;
        options.color = currentTextColor();
        internal::TextBlock block = internal::layoutText(textForLayout(), options, *measurer);
        // Lines that do not fit the height are not drawn, as with plain text; the first always is.
        const double firstBottom = block.fragments.empty() ? 0 : block.fragments.front().rect.maxY();
        const double limit = std::max(rect.height(), firstBottom) + 0.01;
        std::erase_if(block.fragments, [limit](const auto& fragment) { return fragment.rect.maxY() > limit; });
        // The height is taken again from the fragments that remain, so that dropped lines do not
        // shift the centring.
        double height = 0;
        for (const auto& fragment : block.fragments)
            height = std::max(height, fragment.rect.maxY());
        const gfx::Point origin {rect.x(), textTop(height)};
        if (shadowColor_) {
            // The shadow is a copy in a single colour, drawn before the text so that the text
            // covers it; colours set within the attributed text do not show in it.
            internal::TextBlock shadow = block;
            for (auto& fragment : shadow.fragments)
                fragment.color = *shadowColor_;
            internal::drawTextBlock(painter, shadow,
                                    {origin.x + shadowOffset_.width, origin.y + shadowOffset_.height});
        }
        internal::drawTextBlock(painter, block, origin);
        return;
    }
    gfx::TextLayoutOptions options;
    options.maxWidth = rect.width() > 0 ? rect.width() : std::numeric_limits<double>::infinity();
    options.lineBreak = lineBreakMode_;
    options.maxLines = numberOfLines_;
    options.maxHeight = rect.height() > 0 ? rect.height() : std::numeric_limits<double>::infinity();
    // Measured in the font it will be drawn in, so that shrunken text is centred by its own
    // height.
    const gfx::Font font = displayedFont();
    const gfx::Size size = measurer->measure(text_, font, options).size;
    gfx::TextStyle style;
    style.font = font;
    style.color = currentTextColor();
    style.alignment = alignment_;
    style.lineBreak = lineBreakMode_;
    style.maxLines = numberOfLines_;
    const gfx::Rect textRect {rect.x(), textTop(size.height), rect.width(), size.height + 0.01};
    if (shadowColor_) {
        gfx::TextStyle shadow = style;
        shadow.color = *shadowColor_;
        painter.drawText(text_, textRect.offsetBy(shadowOffset_.width, shadowOffset_.height), shadow);
    }
    painter.drawText(text_, textRect, style);
}

} // namespace ui
