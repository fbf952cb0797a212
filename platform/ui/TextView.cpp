#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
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
    : View(frame)
{
    setBackgroundColor(gfx::Color::white());
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (auto delegate = delegate_.lock(); delegate && !delegate->textViewShouldBeginEditing(*this))
        return false;
    auto self = sharedView();
    Keyboard::Handover handover;
    if (!View::becomeFirstResponder())
        return false;
    editing_ = true;
    buffer_.setSelection({buffer_.length(), 0});
    if (auto delegate = delegate_.lock())
        delegate->textViewDidBeginEditing(*this);
    fnd::NotificationCenter::defaultCenter().post(textDidBeginEditingNotification, self);
    if (isFirstResponder())
        Keyboard::shared().show(shared_from_this());
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return View::resignFirstResponder();
    if (auto delegate = delegate_.lock(); delegate && !delegate->textViewShouldEndEditing(*this))
        return false;
    auto self = sharedView();
    buffer_.keepMarkedText();
    View::resignFirstResponder();
    editing_ = false;
    if (auto delegate = delegate_.lock())
        delegate->textViewDidEndEditing(*this);
    fnd::NotificationCenter::defaultCenter().post(textDidEndEditingNotification, self);
    Keyboard::shared().hide(this);
    return true;
}

internal::EditingBuffer::ShouldChange TextView::askDelegate()
{
    return [this](TextRange range, const std::string& replacement) {
        auto delegate = delegate_.lock();
        return !delegate || delegate->textViewShouldChangeTextInRange(*this, range, replacement);
    };
}

void TextView::textChangedByPerson()
{
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post(textDidChangeNotification, self);
}

void TextView::insertText(std::string_view text)
{
    if (!editable_)
        return;
    auto self = sharedView();
    if (buffer_.type(text, askDelegate()))
        textChangedByPerson();
}

void TextView::deleteBackward()
{
    if (!editable_)
        return;
    auto self = sharedView();
    if (buffer_.deleteBackward(askDelegate()))
        textChangedByPerson();
}

void TextView::setMarkedText(std::string_view markedText, TextRange selectedRange)
{
    if (!editable_)
        return;
    auto self = sharedView();
    if (buffer_.setMarkedText(markedText, selectedRange))
        textChangedByPerson();
}

void TextView::unmarkText()
{
    if (buffer_.marked())
        insertText(buffer_.markedText());
}

void TextView::pressReturnKey()
{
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
    if (!touches.empty() && bounds().standardized().contains(touches.front()->locationInView(this)))
        becomeFirstResponder();
}

gfx::Size TextView::sizeThatFits(gfx::Size size) const
{
    const double width = size.width > 0 ? size.width : bounds().width();
    const double inner = std::max(1.0, width - inset_.left - inset_.right);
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
    if (editing_)
        words.push_back("editing");
    if (buffer_.marked())
        words.push_back("composing \"" + buffer_.markedText() + "\"");
    return words;
}

} // namespace ui
