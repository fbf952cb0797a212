/*
 * Adds tappable ranges and vertical placement to the label's attributed route. Links are kept
 * apart from the text and merged into a copy of it whenever a layout is needed, by the base class
 * for measuring and drawing and by linkAtPoint for finding the link under a touch. A touch that
 * starts on a link is remembered in pressedLink_ and kept here until it ends or is cancelled;
 * other touches pass to the base class.
 */
#include "platform/ui/LinkLabel.h"

#include "platform/foundation/Device.h"
#include "platform/ui/LinkLabelDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/TextLayout.h"

#include <cmath>
#include <limits>

namespace ui {

std::shared_ptr<LinkLabel> LinkLabel::create(const gfx::Rect& frame)
{
    return std::make_shared<LinkLabel>(frame);
}

LinkLabel::LinkLabel(const gfx::Rect& frame)
    : Label(frame)
{
    setUserInteractionEnabled(true);
    setNumberOfLines(0);
    setLineBreakMode(gfx::LineBreakMode::WordWrap);
}

void LinkLabel::addLink(std::string address, std::size_t location, std::size_t length)
{
    links_.push_back(Link{std::move(address), TextRange{location, length}});
}

AttributedString LinkLabel::textForLayout() const
{
    AttributedString text = attributedText() ? *attributedText() : AttributedString(this->text());
    // A spacing of 0 in the attributed text counts as unset and takes the label's.
    if (text.lineSpacing() == 0)
        text.setLineSpacing(lineSpacing_);
    for (const auto& link : links_) {
        text.setLink(link.address, link.range.location, link.range.length);
        // Applied after the text's own attributes, so the link colour takes over from a colour the
        // range already had; the stored text is untouched.
        if (linkColor_)
            text.setColor(*linkColor_, link.range.location, link.range.length);
        if (underlinesLinks_)
            text.setUnderline(true, link.range.location, link.range.length);
    }
    return text;
}

double LinkLabel::textTop(double textHeight) const
{
    switch (verticalAlignment_) {
    case VerticalAlignment::Top: return bounds().y();
    case VerticalAlignment::Bottom: return bounds().maxY() - textHeight;
    case VerticalAlignment::Center: break;
    }
    return Label::textTop(textHeight);
}

double LinkLabel::fittedHeight(double width) const
{
    // Passing 0 lines lifts the limit set on the label. At scale 2, 40.3 points give 80.6 pixels,
    // rounded up to 81, or 40.5 points.
    const double height = textSizeInWidth(width, 0).height;
    const double scale = std::max(1.0, fnd::Device::current().screenScale());
    return std::ceil(height * scale - 1e-6) / scale;
}

std::optional<std::string> LinkLabel::linkAtPoint(gfx::Point point) const
{
    if (links_.empty() || text().empty())
        return std::nullopt;
    const gfx::Rect area = bounds();
    internal::TextBlockOptions options;
    options.maxWidth = area.width() > 0 ? area.width() : std::numeric_limits<double>::infinity();
    options.maxLines = numberOfLines();
    options.lineBreak = lineBreakMode();
    options.alignment = textAlignment();
    options.font = font();
    options.color = textColor();
    const internal::TextBlock block = internal::layoutText(textForLayout(), options, *gfx::TextMeasurer::current());
    const double top = textTop(std::min(block.size.height, std::max(area.height(), 0.0)));
    for (const auto& fragment : block.fragments) {
        const gfx::Rect placed = fragment.rect.offsetBy(area.x(), top);
        if (fragment.link && placed.contains(point))
            return fragment.link;
    }
    return std::nullopt;
}

void LinkLabel::touchesBegan(const TouchSet& touches, const Event& event)
{
    pressedLink_ = touches.empty() ? std::nullopt : linkAtPoint(touches.front()->locationInView(this));
    if (!pressedLink_)
        Label::touchesBegan(touches, event);
}

void LinkLabel::touchesMoved(const TouchSet& touches, const Event& event)
{
    // Sliding off the link does not end the press; only the place where the touch ends is
    // compared.
    if (!pressedLink_)
        Label::touchesMoved(touches, event);
}

void LinkLabel::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!pressedLink_) {
        Label::touchesEnded(touches, event);
        return;
    }
    const auto pressed = std::move(pressedLink_);
    // Moving from an optional leaves it holding a value, so it has to be emptied explicitly.
    pressedLink_.reset();
    // Addresses are compared, not ranges: lifting on another link with the same address counts
    // too.
    if (touches.empty() || linkAtPoint(touches.front()->locationInView(this)) != pressed)
        return;
    // Keeps the label alive should the delegate release it during the call.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->linkLabelDidSelectLink(*this, *pressed);
}

void LinkLabel::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!pressedLink_)
        Label::touchesCancelled(touches, event);
    pressedLink_.reset();
}

} // namespace ui
