/*
 * Draws a one-line field with its border, placeholder or bullets and clear button, and turns
 * touches and keys into edits. Layout, drawing and touch handling share shows(), textRect() and
 * clearButtonRect(), so the button is hit where it is drawn. The delegate is held weakly and, when
 * absent, every question put to it counts as a yes. News of editing goes to the delegate first,
 * then to control actions, then to the notification centre.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double clearButtonSize = 19;
constexpr double clearButtonMargin = 6;

// One dot for each character as a person sees it, so a joined emoji or a flag is one dot.
std::string bullets(std::string_view text)
{
    std::string result;
    for (std::size_t count = fnd::wholeCharacters(text).size(); count > 0; --count)
        result += "\u2022";
    return result;
}

} // namespace

std::shared_ptr<TextField> TextField::create(const gfx::Rect& frame)
{
    return std::make_shared<TextField>(frame);
}

TextField::TextField(const gfx::Rect& frame)
    : EditableText(frame)
{
    // The area around the text or outside the rounded corners is not painted here, so what lies
    // behind must show through.
    setOpaque(false);
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    if (leftView_)
        leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_)
        addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (rightView_)
        rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_)
        addSubview(rightView_);
    setNeedsLayout();
}

// The answer depends on isEditing() as well as the mode, which is why editingChanged asks for a
// new layout.
bool TextField::shows(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

bool TextField::isClearButtonShown() const
{
    return hasText() && shows(clearButtonMode_);
}

gfx::EdgeInsets TextField::borderPadding() const
{
    switch (borderStyle_) {
    case TextBorderStyle::None: return {};
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel: return {2, 2, 2, 2};
    // Pads the sides only; sizeThatFits adds this style's extra height itself.
    case TextBorderStyle::RoundedRect: return {0, 7, 0, 7};
    }
    return {};
}

// Sits 6 points in from the right edge, or from the right view while that shows: 200 points wide
// with a 30-point right view puts it from 145 to 164. It does not check that the button is shown,
// so callers ask isClearButtonShown() first.
gfx::Rect TextField::clearButtonRect() const
{
    const gfx::Rect area = bounds().standardized();
    double right = area.maxX() - clearButtonMargin;
    if (rightView_ && shows(rightViewMode_))
        right -= rightView_->frame().width();
    return {right - clearButtonSize, area.midY() - clearButtonSize / 2, clearButtonSize, clearButtonSize};
}

// What remains for text after the border, side views and clear button. A 200-point rounded field
// with only the clear button showing gives x 7 and width 186 - 25 = 161.
gfx::Rect TextField::textRect() const
{
    gfx::Rect area = bounds().standardized().insetBy(borderPadding());
    if (leftView_ && shows(leftViewMode_)) {
        const double width = leftView_->frame().width();
        area.origin.x += width;
        area.size.width -= width;
    }
    if (rightView_ && shows(rightViewMode_))
        area.size.width -= rightView_->frame().width();
    if (isClearButtonShown())
        area.size.width -= clearButtonSize + clearButtonMargin;
    // Side views wider than the field would otherwise make the width negative.
    area.size.width = std::max(0.0, area.size.width);
    return area;
}

void TextField::layoutSubviews()
{
    const gfx::Rect area = bounds().standardized();
    if (leftView_) {
        // The view is hidden rather than removed, so it can come back when editing starts or ends.
        leftView_->setHidden(!shows(leftViewMode_));
        const gfx::Rect frame = leftView_->frame();
        leftView_->setFrame({area.x(), area.midY() - frame.height() / 2, frame.width(), frame.height()});
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightViewMode_));
        const gfx::Rect frame = rightView_->frame();
        rightView_->setFrame({area.maxX() - frame.width(), area.midY() - frame.height() / 2, frame.width(), frame.height()});
    }
}

gfx::Size TextField::sizeThatFits(gfx::Size size) const
{
    const double line = gfx::TextMeasurer::current()->lineHeight(font_);
    const gfx::EdgeInsets padding = borderPadding();
    // Rounded up to whole points: a 20.3-point line in a rounded field gives 33. A width of 0 or
    // less asks for the current width.
    const double height = std::ceil(line + padding.top + padding.bottom + (borderStyle_ == TextBorderStyle::RoundedRect ? 12 : 0));
    return {size.width > 0 ? size.width : bounds().width(), height};
}

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled();
}

bool TextField::shouldChangeEditing(bool beginning)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return true;
    return beginning ? delegate->textFieldShouldBeginEditing(*this) : delegate->textFieldShouldEndEditing(*this);
}

void TextField::willBeginEditing()
{
    // Empties the buffer directly, so no EditingChanged event or text notification is sent from
    // here, unlike the clear button.
    if (clearsOnBeginEditing_)
        buffer_.setText({});
}

void TextField::editingChanged(bool began)
{
    setNeedsLayout();
    if (auto delegate = delegate_.lock()) {
        if (began)
            delegate->textFieldDidBeginEditing(*this);
        else
            delegate->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(began ? ControlEvent::EditingDidBegin : ControlEvent::EditingDidEnd);
    fnd::NotificationCenter::defaultCenter().post(
        began ? textDidBeginEditingNotification : textDidEndEditingNotification, sharedView());
}

bool TextField::shouldChangeText(TextRange range, const std::string& replacement)
{
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textChangedByPerson()
{
    // An action may release the field, so it is held until the notification, which also carries
    // it, has been posted.
    auto self = sharedView();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    fnd::NotificationCenter::defaultCenter().post(textDidChangeNotification, self);
}

bool TextField::isReturnKeyEnabled() const
{
    // Only an automatic return key is disabled, and only while the field is empty.
    return !returnKeyAutomatic_ || hasText();
}

void TextField::pressReturnKey()
{
    if (!isReturnKeyEnabled())
        return;
    auto self = sharedView();
    // Text still being composed is settled before the delegate is asked, so it sees the final
    // text.
    unmarkText();
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this))
        return;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

void TextField::pressClearButton()
{
    auto self = sharedView();
    if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    // Tested after the delegate has answered; an already empty field sends no change event.
    if (buffer_.text().empty())
        return;
    buffer_.setText({});
    textChangedByPerson();
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto self = sharedView();
    // Read before the base class handles the touch, since its actions may disable the field; the
    // touch is judged by the state it arrived in.
    const bool enabled = isEnabled();
    Control::touchesEnded(touches, event);
    if (!enabled || touches.empty())
        return;
    const gfx::Point point = touches.front()->locationInView(this);
    if (!bounds().standardized().contains(point))
        return;
    // The touch area reaches 8 points beyond the 19-point button on each side, 35 in all. It is
    // tested before becomeFirstResponder, so clearing does not itself start editing.
    if (isClearButtonShown() && clearButtonRect().insetBy(-8, -8).contains(point)) {
        pressClearButton();
        return;
    }
    becomeFirstResponder();
}

void TextField::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    switch (borderStyle_) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        painter.setStrokeColor(gfx::Color::black());
        painter.setLineWidth(1);
        // Half the line width, so the whole stroke falls inside the field; the thinner rounded
        // border uses 0.25 for the same reason.
        painter.strokeRect(rect.insetBy(0.5, 0.5));
        break;
    case TextBorderStyle::Bezel:
        painter.setStrokeColor(gfx::Color::fromWhite(0.6));
        painter.setLineWidth(1);
        painter.strokeRect(rect.insetBy(0.5, 0.5));
        break;
    case TextBorderStyle::RoundedRect:
        painter.setFillColor(gfx::Color::white());
        painter.fillRoundedRect(rect, 5);
        painter.setStrokeColor(gfx::Color::fromWhite(0.8));
        painter.setLineWidth(0.5);
        painter.strokeRoundedRect(rect.insetBy(0.25, 0.25), 5);
        break;
    }

    // Decided by the buffer, so the placeholder is never turned into bullets, even in a secure
    // field, and gets its own colour.
    const bool showsPlaceholder = buffer_.text().empty();
    const std::string shown = showsPlaceholder ? placeholder_ : (secure_ ? bullets(buffer_.text()) : buffer_.text());
    const gfx::Rect area = textRect();
    if (!shown.empty()) {
        const double line = gfx::TextMeasurer::current()->lineHeight(font_);
        double y = area.y();
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Center:
        // Centres a single line: in a 30-point area starting at 0, a 20-point line starts at 5.
        case ContentVerticalAlignment::Fill: y = area.midY() - line / 2; break;
        case ContentVerticalAlignment::Bottom: y = area.maxY() - line; break;
        case ContentVerticalAlignment::Top: break;
        }
        gfx::TextStyle style;
        style.font = font_;
        style.color = showsPlaceholder ? placeholderColor_ : textColor_;
        style.alignment = alignment_;
        style.lineBreak = gfx::LineBreakMode::Clip;
        style.maxLines = 1;
        painter.drawText(shown, {area.x(), y, area.width(), line + 0.01}, style);
    }
    if (isClearButtonShown()) {
        const gfx::Rect button = clearButtonRect();
        painter.setFillColor(gfx::Color::fromWhite(0.7));
        painter.fillEllipse(button);
        painter.setStrokeColor(gfx::Color::white());
        painter.setLineWidth(1.5);
        // Leaves a 7-point cross in the middle of the 19-point circle.
        const gfx::Rect cross = button.insetBy(6, 6);
        painter.strokeLine({cross.minX(), cross.minY()}, {cross.maxX(), cross.maxY()});
        painter.strokeLine({cross.maxX(), cross.minY()}, {cross.minX(), cross.maxY()});
    }
}

std::string TextField::displayedText() const
{
    // Matches what is drawn for the text, bullets included, but leaves out the placeholder: an
    // empty field gives an empty string.
    return secure_ ? bullets(buffer_.text()) : buffer_.text();
}

std::vector<std::string> TextField::describedState() const
{
    auto words = Control::describedState();
    if (buffer_.text().empty() && !placeholder_.empty())
        words.push_back("placeholder \"" + placeholder_ + "\"");
    appendEditingState(words);
    return words;
}

} // namespace ui
