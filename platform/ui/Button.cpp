/*
 * Picks the title, colour and images for the control's current state, places them and draws them
 * itself. The values sit in one map per kind, keyed by state, and nearly every read goes through
 * lookup, which supplies the fallbacks. layoutContent is the single source of positions:
 * titleRect, imageRect and drawRect all call it, so what is reported matches what is drawn. The
 * private label serves to measure and render the title; its text is overwritten from the current
 * state before each use.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

std::shared_ptr<Button> Button::create(ButtonType type, const gfx::Rect& frame)
{
    return std::make_shared<Button>(type, frame);
}

Button::Button(ButtonType type, const gfx::Rect& frame)
    : Control(frame)
    , type_(type)
    , titleLabel_(Label::create())
    , imageView_(ImageView::create())
{
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    imageView_->setContentMode(ContentMode::Center);
    setOpaque(false);
}

// Tries the exact state, then selected for a selected and highlighted one, then normal. Selected
// and disabled together, for example, go straight to the normal value when they have none of their
// own.
template <typename T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state)
{
    if (auto it = values.find(state); it != values.end())
        return it->second;
    // Selected and highlighted together fall back to selected before normal.
    if (hasAny(state, ControlState::Selected) && hasAny(state, ControlState::Highlighted)) {
        if (auto it = values.find(ControlState::Selected); it != values.end())
            return it->second;
    }
    if (auto it = values.find(ControlState::Normal); it != values.end())
        return it->second;
    return std::nullopt;
}

// No title removes the state's own entry, so the state falls back again; an empty string stays as
// an entry and shows nothing.
void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    if (title)
        titles_[state] = std::move(*title);
    else
        titles_.erase(state);
    setNeedsLayout();
}

std::optional<std::string> Button::titleForState(ControlState state) const
{
    return lookup(titles_, state);
}

void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state)
{
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
}

// A colour set for exactly this state wins. Otherwise a system button computes one, and a custom
// button uses the usual fallbacks and ends at white.
gfx::Color Button::titleColorForState(ControlState state) const
{
    if (auto it = titleColors_.find(state); it != titleColors_.end())
        return it->second;
    if (type_ == ButtonType::System && !titleColors_.contains(state)) {
        // Tested before highlighted, so a state with both bits is grey.
        if (hasAny(state, ControlState::Disabled))
            return gfx::Color::fromWhite(0.56, 1);
        const gfx::Color normal = lookup(titleColors_, ControlState::Normal).value_or(tintColor());
        // A fifth of the normal colour's own alpha: 1 becomes 0.2, and 0.5 becomes 0.1.
        if (hasAny(state, ControlState::Highlighted))
            return normal.withAlpha(normal.alpha * 0.2);
        return normal;
    }
    return lookup(titleColors_, state).value_or(gfx::Color::white());
}

void Button::setImage(std::optional<gfx::Image> image, ControlState state)
{
    if (image)
        images_.insert_or_assign(state, std::move(*image));
    else
        images_.erase(state);
    setNeedsLayout();
}

std::optional<gfx::Image> Button::imageForState(ControlState state) const
{
    return lookup(images_, state);
}

void Button::setBackgroundImage(std::optional<gfx::Image> image, ControlState state)
{
    if (image)
        backgroundImages_.insert_or_assign(state, std::move(*image));
    else
        backgroundImages_.erase(state);
}

std::optional<gfx::Image> Button::backgroundImageForState(ControlState state) const
{
    return lookup(backgroundImages_, state);
}

std::string Button::currentTitle() const
{
    return titleForState(state()).value_or(std::string());
}

gfx::Color Button::currentTitleColor() const
{
    return titleColorForState(state());
}

std::optional<gfx::Image> Button::currentImage() const
{
    return imageForState(state());
}

std::optional<gfx::Image> Button::currentBackgroundImage() const
{
    return backgroundImageForState(state());
}

const std::shared_ptr<Label>& Button::titleLabel() const
{
    // The label may still hold the title of an earlier state.
    titleLabel_->setText(currentTitle());
    return titleLabel_;
}

// Measures the current title, leaving it set in the label even though the method is const. An
// empty title takes no room.
gfx::Size Button::titleSize(double maxWidth) const
{
    const std::string title = currentTitle();
    if (title.empty())
        return {};
    titleLabel_->setText(title);
    gfx::Size size = titleLabel_->textSizeInWidth(titleLabel_->numberOfLines() == 1 ? 0 : maxWidth,
        titleLabel_->numberOfLines());
    // maxWidth goes negative when the image is wider than the content: 40 points of content and an
    // image of 60 give -20, and the title gets width 0.
    size.width = std::min(size.width, std::max(0.0, maxWidth));
    return size;
}

// Places image and title side by side as one block, aligns the block in the content area, then
// moves each part by its own insets. The title is measured in the width the image leaves.
void Button::layoutContent(gfx::Rect& image, gfx::Rect& title) const
{
    const gfx::Rect content = bounds().standardized().insetBy(contentInsets_);
    const auto shownImage = currentImage();
    const gfx::Size imageSize = shownImage ? shownImage->size() : gfx::Size{};
    const gfx::Size textSize = titleSize(content.width() - imageSize.width);
    const double total = imageSize.width + textSize.width;

    // Centred unless the switch says otherwise: in a content area 200 wide from 0, an image of 20
    // and a title of 80 start at 50, so the title stands at 70.
    double x = content.minX() + (content.width() - total) / 2;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: x = content.minX(); break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    case ContentHorizontalAlignment::Center: break;
    }
    const auto top = [&](double height) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top: return content.minY();
        case ContentVerticalAlignment::Bottom: return content.maxY() - height;
        default: return content.minY() + (content.height() - height) / 2;
        }
    };
    image = {x, top(imageSize.height), imageSize.width, imageSize.height};
    double titleWidth = textSize.width;
    // Fill starts at the left edge and gives the title all the width beside the image.
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill)
        titleWidth = std::max(0.0, content.width() - imageSize.width);
    title = {x + imageSize.width, top(textSize.height), titleWidth, textSize.height};

    // Only moves the rectangle, never resizes it. Centred content with 10 on the left and 0 on the
    // right moves 5 to the right.
    const auto shift = [this](gfx::Rect& rect, const gfx::EdgeInsets& insets) {
        switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: rect.origin.x += insets.left; break;
        case ContentHorizontalAlignment::Right: rect.origin.x -= insets.right; break;
        default: rect.origin.x += (insets.left - insets.right) / 2; break;
        }
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top: rect.origin.y += insets.top; break;
        case ContentVerticalAlignment::Bottom: rect.origin.y -= insets.bottom; break;
        default: rect.origin.y += (insets.top - insets.bottom) / 2; break;
        }
    };
    shift(image, imageInsets_);
    shift(title, titleInsets_);

    // Right-aligned insets that give the picture a column of its own right of the title's put
    // the picture there, after the title: the way a trailing arrow is set up.
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right && shownImage) {
        // With content from 0 to 100, a left image inset of 80 and a right title inset of 20, the
        // image box starts at 80, just where the title box ends, so the picture goes last. An
        // image 12 wide then stands at 88, and a title 50 wide at 30. This replaces the horizontal
        // shifts made above.
        const gfx::Rect imageBox = content.insetBy(imageInsets_);
        const gfx::Rect titleBox = content.insetBy(titleInsets_);
        if (imageBox.width() > 0 && imageBox.minX() >= titleBox.maxX()) {
            // Width and height are limited separately, so a picture too large for its box can
            // change its proportions.
            const gfx::Size fitted{std::min(imageSize.width, imageBox.width()),
                                   std::min(imageSize.height, std::max(0.0, imageBox.height()))};
            image = {imageBox.maxX() - fitted.width, imageBox.minY() + (imageBox.height() - fitted.height) / 2,
                     fitted.width, fitted.height};
            title.origin.x = titleBox.maxX() - title.width();
        }
    }
}

gfx::Rect Button::titleRect() const
{
    gfx::Rect image;
    gfx::Rect title;
    layoutContent(image, title);
    return title;
}

gfx::Rect Button::imageRect() const
{
    gfx::Rect image;
    gfx::Rect title;
    layoutContent(image, title);
    return image;
}

// Margins count outward: 10 on each side of a 44 by 44 button give an area of 64 by 64 starting at
// -10, -10.
gfx::Rect Button::touchArea() const
{
    const gfx::Rect area = bounds().standardized();
    if (!touchMargins_)
        return area;
    const gfx::EdgeInsets& m = *touchMargins_;
    return {area.x() - m.left, area.y() - m.top, area.width() + m.left + m.right, area.height() + m.top + m.bottom};
}

std::shared_ptr<View> Button::hitTest(gfx::Point point)
{
    if (!touchMargins_ || touchMargins_->isZero())
        return Control::hitTest(point);
    // This path skips the base class's hit test, so it has to ask for itself whether the button
    // takes touches.
    if (!receivesTouches())
        return nullptr;
    return touchArea().contains(point) ? sharedView() : nullptr;
}

// Ignores the size offered and returns what the current state's content needs. Title and image
// insets do not count, since they only move things.
gfx::Size Button::sizeThatFits(gfx::Size) const
{
    const auto shownImage = currentImage();
    const gfx::Size imageSize = shownImage ? shownImage->size() : gfx::Size{};
    // An infinite width keeps the title from being cut to fit.
    const gfx::Size textSize = titleSize(std::numeric_limits<double>::infinity());
    gfx::Size size{imageSize.width + textSize.width, std::max(imageSize.height, textSize.height)};
    // The background sets a minimum before the content insets are added: one 30 wide with insets
    // of 5 and 5 gives at least 40.
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    size.width += contentInsets_.left + contentInsets_.right;
    size.height += contentInsets_.top + contentInsets_.bottom;
    // Rounded up, as rounding down could leave the title a fraction too narrow.
    return {std::ceil(size.width), std::ceil(size.height)};
}

void Button::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    // Drawn first so that it lies beneath the image and title, and stretched over the rectangle
    // passed in rather than the content area.
    if (auto background = currentBackgroundImage())
        painter.drawImage(*background, rect);
    gfx::Rect image;
    gfx::Rect title;
    layoutContent(image, title);
    if (auto shownImage = currentImage()) {
        // Saved and restored around the image so that the dimming does not reach the title.
        painter.save();
        if (!isEnabled() && type_ == ButtonType::Custom)
            painter.setAlpha(0.44);
        painter.drawImage(*shownImage, image);
        painter.restore();
    }
    const std::string text = currentTitle();
    if (text.empty())
        return;
    // The label is no subview, so it gets its text, colour and frame here, just before it renders.
    titleLabel_->setText(text);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setFrame(title);
    painter.save();
    // Moves the origin to the title's corner, as the label draws in its own coordinates.
    painter.translate(title.x(), title.y());
    titleLabel_->renderInPainter(painter);
    painter.restore();
}

} // namespace ui
