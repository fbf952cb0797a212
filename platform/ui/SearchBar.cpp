/*
 * Lays out, draws and handles touches for a one-line search field with an optional cancel button.
 * The rectangles all derive from the bounds and from whether the button shows, and drawing and hit
 * testing share them, so a change to one moves both. Editing comes from EditableText; the
 * overrides here pass its questions and events to the delegate, which is held weakly, and without
 * one editing goes ahead.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

namespace {

constexpr double fieldHeight = 28;
constexpr double fieldMargin = 8;
constexpr double iconSize = 14;

} // namespace

std::shared_ptr<SearchBar> SearchBar::create(const gfx::Rect& frame)
{
    return std::make_shared<SearchBar>(frame);
}

SearchBar::SearchBar(const gfx::Rect& frame)
    : EditableText(frame)
{
    setReturnKeyType(ReturnKeyType::Search);
}

gfx::Rect SearchBar::fieldRect() const
{
    const gfx::Rect area = bounds().standardized();
    // The button's width takes the place of the right margin. In a bar of 320 by 44 without the
    // button, the field is 304 wide and starts at y = 8.
    const double right = showsCancel_ ? cancelButtonWidth : fieldMargin;
    return {area.x() + fieldMargin, area.midY() - fieldHeight / 2,
        std::max(0.0, area.width() - fieldMargin - right), fieldHeight};
}

gfx::Rect SearchBar::cancelButtonRect() const
{
    const gfx::Rect area = bounds().standardized();
    return {area.maxX() - cancelButtonWidth, area.y(), cancelButtonWidth, area.height()};
}

gfx::Rect SearchBar::searchIconRect() const
{
    const gfx::Rect field = fieldRect();
    // The offset moves the icon alone; the text keeps its place.
    return {field.x() + 8 + iconOffset_.x, field.midY() - iconSize / 2 + iconOffset_.y, iconSize, iconSize};
}

gfx::Rect SearchBar::textRect() const
{
    const gfx::Rect field = fieldRect();
    // Inset, icon and gap add up to 28, and 6 more stay free at the right, so a field 304 wide
    // leaves 270 for text.
    const double left = 8 + iconSize + 6;
    return {field.x() + left + textOffset_.x, field.y() + textOffset_.y, std::max(0.0, field.width() - left - 6), field.height()};
}

bool SearchBar::shouldChangeEditing(bool beginning)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return true;
    return beginning ? delegate->searchBarShouldBeginEditing(*this) : delegate->searchBarShouldEndEditing(*this);
}

void SearchBar::editingChanged(bool began)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (began)
        delegate->searchBarTextDidBeginEditing(*this);
    else
        delegate->searchBarTextDidEndEditing(*this);
}

bool SearchBar::shouldChangeText(TextRange range, const std::string& replacement)
{
    auto delegate = delegate_.lock();
    return !delegate || delegate->searchBarShouldChangeTextInRange(*this, range, replacement);
}

void SearchBar::textChangedByPerson()
{
    // Keeps the bar alive should the delegate release it during the call.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->searchBarTextDidChange(*this, buffer_.text());
}

void SearchBar::pressReturnKey()
{
    auto self = sharedView();
    // Marked text is dealt with first, so the delegate doesn't search in the middle of a
    // composition.
    unmarkText();
    if (auto delegate = delegate_.lock())
        delegate->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancelButton()
{
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->searchBarCancelButtonClicked(*this);
}

// Empty on purpose of the override: nothing happens at touch-down, and the bar acts when the
// finger lifts.
void SearchBar::touchesBegan(const TouchSet&, const Event&) { }

void SearchBar::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    const gfx::Point point = touches.front()->locationInView(this);
    // Tested first because the button lies inside the bounds, where a touch would otherwise start
    // editing. A finger lifted outside the bar does neither.
    if (showsCancel_ && cancelButtonRect().contains(point))
        pressCancelButton();
    else if (bounds().standardized().contains(point))
        becomeFirstResponder();
}

gfx::Size SearchBar::sizeThatFits(gfx::Size size) const
{
    // The height asked for is ignored, and a width of zero or less falls back to the present one.
    return {size.width > 0 ? size.width : bounds().width(), defaultHeight};
}

void SearchBar::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    if (backgroundImage_) {
        painter.drawImage(*backgroundImage_, rect);
    } else {
        painter.setFillColor(barTint_.value_or(gfx::Color::fromRgb255(201, 201, 206)));
        painter.fillRect(rect);
    }
    const gfx::Rect field = fieldRect();
    painter.setFillColor(gfx::Color::white());
    painter.fillRoundedRect(field, 5);

    // The magnifier: a ring and its handle.
    const gfx::Rect icon = searchIconRect();
    const gfx::Color grey = gfx::Color::fromRgb255(142, 142, 147);
    painter.setStrokeColor(grey);
    painter.setLineWidth(1.5);
    // For the icon size of 14 the ring is 9.8 across, and the handle starts about 8.3 in from the
    // corner, on the ring's lower right, and runs to the icon's far corner.
    const double ring = icon.width() * 0.7;
    painter.strokeEllipse({icon.x(), icon.y(), ring, ring});
    painter.strokeLine({icon.x() + ring * 0.85, icon.y() + ring * 0.85}, {icon.maxX(), icon.maxY()});

    const bool empty = buffer_.text().empty();
    // The placeholder stands in for empty text and is drawn in the icon's grey; if both are empty,
    // no text is drawn.
    const std::string shown = empty ? placeholder_ : buffer_.text();
    if (!shown.empty()) {
        const gfx::Rect area = textRect();
        const double line = gfx::TextMeasurer::current()->lineHeight(font_);
        gfx::TextStyle style;
        style.font = font_;
        style.color = empty ? grey : gfx::Color::black();
        style.lineBreak = gfx::LineBreakMode::Clip;
        style.maxLines = 1;
        painter.drawText(shown, {area.x(), area.midY() - line / 2, area.width(), line + 0.01}, style);
    }
    if (showsCancel_) {
        gfx::TextStyle style;
        style.font = gfx::Font::systemFont(17);
        style.color = tintColor();
        style.alignment = gfx::TextAlignment::Center;
        const gfx::Rect button = cancelButtonRect();
        const double line = gfx::TextMeasurer::current()->lineHeight(style.font);
        painter.drawText(cancelTitle_, {button.x(), button.midY() - line / 2, button.width(), line + 0.01}, style);
    }
}

std::vector<std::string> SearchBar::describedState() const
{
    // Starts from an empty list, not from the base class's words. The placeholder is named only
    // while it shows, that is, while there is no text.
    std::vector<std::string> words;
    if (buffer_.text().empty() && !placeholder_.empty())
        words.push_back("placeholder \"" + placeholder_ + "\"");
    appendEditingState(words);
    return words;
}

} // namespace ui
