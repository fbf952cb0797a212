/*
 * Gives the multi-line text view its behaviour on top of the shared editing base. Hooks called
 * around an edit first ask the delegate, where a missing delegate means yes, and afterwards tell
 * the delegate and then post a notification. Touches start editing only while the view is editable
 * and otherwise take the base view's path. Measuring and drawing both use the same font and
 * insets, so a height from sizeThatFits matches what drawRect lays out.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/Touch.h"

#include <cmath>
#include <limits>

namespace ui {

std::shared_ptr<TextView> TextView::create(const gfx::Rect& frame)
{
    return std::make_shared<TextView>(frame);
}

TextView::TextView(const gfx::Rect& frame)
    : EditableText(frame)
{
    setBackgroundColor(gfx::Color::white());
}

bool TextView::shouldChangeEditing(bool beginning)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return true;
    return beginning ? delegate->textViewShouldBeginEditing(*this) : delegate->textViewShouldEndEditing(*this);
}

void TextView::editingChanged(bool began)
{
    // The delegate hears first, so notification observers see whatever state it leaves behind.
    if (auto delegate = delegate_.lock()) {
        if (began)
            delegate->textViewDidBeginEditing(*this);
        else
            delegate->textViewDidEndEditing(*this);
    }
    fnd::NotificationCenter::defaultCenter().post(
        began ? textDidBeginEditingNotification : textDidEndEditingNotification, sharedView());
}

bool TextView::shouldChangeText(TextRange range, const std::string& replacement)
{
    auto delegate = delegate_.lock();
    return !delegate || delegate->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::textChangedByPerson()
{
    // Taken before the delegate runs, because the delegate may drop the last outside reference to
    // this view and the post below still needs it.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post(textDidChangeNotification, self);
}

void TextView::pressReturnKey()
{
    // Goes in as typed text, so the delegate can refuse the line break like any other key press.
    if (isReturnKeyEnabled())
        insertText("\n");
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!editable_)
        View::touchesBegan(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!editable_) {
        View::touchesEnded(touches, event);
        return;
    }
    // Only the first touch counts, and it must lift inside the bounds: a finger that slid off does
    // not start editing.
    if (!touches.empty() && bounds().standardized().contains(touches.front()->locationInView(this)))
        becomeFirstResponder();
}

gfx::Size TextView::sizeThatFits(gfx::Size size) const
{
    // A width of zero or less means the current width. With bounds 200 wide and side insets of 5
    // each, the text is measured at 190.
    const double width = size.width > 0 ? size.width : bounds().width();
    // Insets wider than the view would give a negative width, so at least 1 is left.
    const double inner = std::max(1.0, width - inset_.left - inset_.right);
    // A space stands in for empty text, so an empty view still gets the height of a line.
    const gfx::Size text = gfx::TextMeasurer::current()->sizeOfText(buffer_.text().empty() ? " " : buffer_.text(), font_, inner);
    return {width, std::ceil(text.height + inset_.top + inset_.bottom)};
}

void TextView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    if (buffer_.text().empty())
        return;
    const gfx::Rect area = rect.standardized().insetBy(inset_);
    gfx::TextStyle style;
    style.font = font_;
    style.color = textColor_;
    style.alignment = alignment_;
    style.lineBreak = gfx::LineBreakMode::WordWrap;
    painter.drawText(buffer_.text(), area, style);
}

std::vector<std::string> TextView::describedState() const
{
    std::vector<std::string> words;
    appendEditingState(words);
    return words;
}

} // namespace ui
