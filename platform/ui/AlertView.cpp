/*
 * Builds an alert from its title, message, text fields and buttons, and runs it in a window of its
 * own. rebuildContent creates the subviews, contentHeight places them and measures the whole, and
 * both show() and layoutSubviews rely on that order. Changes to buttons or fields empty buttons_,
 * which makes the next layout rebuild. A tap passes through pressButtonAtIndex to the delegate and
 * on to dismissWithClickedButtonIndex, which tears the window down and gives back the keyboard
 * focus. As layout, fields and showing use sharedView(), the alert must be owned by a shared_ptr.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <limits>

namespace ui {

namespace {

constexpr double alertPadding = 16;
constexpr double alertButtonHeight = 44;
constexpr double alertFieldHeight = 30;
const gfx::Color separatorColor = gfx::Color::fromWhite(0.8);

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
    std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    auto alert = std::make_shared<AlertView>();
    alert->setTitle(std::move(title));
    alert->setMessage(std::move(message));
    alert->setDelegate(std::move(delegate));
    // The cancel button goes in first, so it has index 0 and the others start at 1; an action
    // sheet puts it last instead.
    if (cancelButtonTitle)
        alert->setCancelButtonIndex(alert->addButtonWithTitle(std::move(*cancelButtonTitle)));
    for (auto& other : otherButtonTitles)
        alert->addButtonWithTitle(std::move(other));
    return alert;
}

// The height stays 0 until contentHeight has measured the content.
AlertView::AlertView()
    : View(gfx::Rect{0, 0, width, 0})
    , titleLabel_(Label::create())
    , messageLabel_(Label::create())
{
    setBackgroundColor(gfx::Color::fromWhite(0.97));
    setCornerRadius(7);
    setClipsToBounds(true);
    titleLabel_->setFont(gfx::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    messageLabel_->setFont(gfx::Font::systemFont(13));
    messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::string title)
{
    // title_ keeps the shortened text, not the one passed in; setMessage works the same way.
    title_ = fnd::utf16Shortened(title, kMaxShownLength);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message)
{
    message_ = fnd::utf16Shortened(message, kMaxShownLength);
    messageLabel_->setText(message_);
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(std::string title)
{
    buttonTitles_.push_back(std::move(title));
    // Leaves fewer buttons than titles, the difference by which layoutSubviews knows it must
    // rebuild.
    buttons_.clear();
    setNeedsLayout();
    return static_cast<int>(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return buttonTitles_[static_cast<std::size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const
{
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelIndex_)
            return index;
    }
    return -1;
}

// Throws away the old fields with whatever was typed in them and creates new ones; rebuildContent
// is what adds them to the view.
void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    style_ = style;
    for (auto& field : fields_)
        field->removeFromSuperview();
    fields_.clear();
    // None for the default style, two for login and password, one for the remaining styles.
    const int count = style == AlertViewStyle::Default ? 0 : style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(sharedView());
    for (int index = 0; index < count; ++index) {
        auto field = TextField::create();
        field->setBorderStyle(TextBorderStyle::Line);
        field->setFont(gfx::Font::systemFont(13));
        field->setBackgroundColor(gfx::Color::white());
        // Index 1 exists only in the login style, where it is the password field.
        field->setSecureTextEntry(style == AlertViewStyle::SecureTextInput || index == 1);
        // Each edit asks the delegate again whether the first other button may be pressed.
        field->addTarget(weak, [weak](Control&) {
            if (auto alert = weak.lock())
                alert->updateFirstOtherButton();
        }, ControlEvent::EditingChanged);
        fields_.push_back(field);
    }
    buttons_.clear();
    setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(fields_.size()))
        return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

void AlertView::updateFirstOtherButton()
{
    const int other = firstOtherButtonIndex();
    // buttons_ can be empty between a change and the next rebuild; rebuildContent calls this
    // method again once the buttons exist.
    if (other < 0 || other >= static_cast<int>(buttons_.size()))
        return;
    auto delegate = delegate_.lock();
    // The delegate has a say only when there are fields; without fields or without a delegate the
    // button is enabled.
    const bool enabled = fields_.empty() || !delegate || delegate->alertViewShouldEnableFirstOtherButton(*this);
    buttons_[static_cast<std::size_t>(other)]->setEnabled(enabled);
}

// Labels and fields are reused, so typed text survives, while buttons are made anew. They are
// added in title order, so a position in buttons_ is also the button's index, which the other
// methods count on.
void AlertView::rebuildContent()
{
    auto subviews = this->subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
    addSubview(titleLabel_);
    addSubview(messageLabel_);
    for (auto& field : fields_)
        addSubview(field);
    buttons_.clear();
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(sharedView());
    for (int index = 0; index < numberOfButtons(); ++index) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(buttonTitleAtIndex(index));
        button->titleLabel()->setFont(index == cancelIndex_ ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17));
        button->addTarget(weak, [weak, index](Control&) {
            if (auto alert = weak.lock())
                alert->pressButtonAtIndex(index);
        }, ControlEvent::TouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    // The new buttons do not yet carry the delegate's answer.
    updateFirstOtherButton();
}

// Sets the frames as well as returning the height, and needs buttons_ to be built already. With no
// text and no fields, y runs from 20 to 36; one button, or two side by side, then gives 80, and
// three stacked give 168.
double AlertView::contentHeight()
{
    const double inner = width - 2 * alertPadding;
    double y = alertPadding + 4;
    const auto place = [&](Label& label) {
        // An empty label gets no height and moves nothing below it, not even by the 4-point gap.
        if (label.text().empty()) {
            label.setFrame({alertPadding, y, inner, 0});
            return;
        }
        const gfx::Size size = label.sizeThatFits({inner, std::numeric_limits<double>::infinity()});
        label.setFrame({alertPadding, y, inner, size.height});
        y += size.height + 4;
    };
    place(*titleLabel_);
    place(*messageLabel_);
    for (auto& field : fields_) {
        y += 6;
        field->setFrame({alertPadding, y, inner, alertFieldHeight});
        y += alertFieldHeight;
    }
    y += alertPadding;
    const std::size_t count = buttons_.size();
    if (count == 2) {
        // Cancel on the left, the other button on the right.
        const std::size_t left = cancelIndex_ == 1 ? 1 : 0;
        buttons_[left]->setFrame({0, y, width / 2, alertButtonHeight});
        // 1 - left is the other of the two indices. With the cancel button at 1, button 1 goes
        // left and button 0 right; otherwise button 0 stays on the left.
        buttons_[1 - left]->setFrame({width / 2, y, width / 2, alertButtonHeight});
        y += alertButtonHeight;
    } else {
        // Stacked, with the cancel button at the bottom.
        for (std::size_t index = 0; index < count; ++index) {
            if (static_cast<int>(index) == cancelIndex_)
                continue;
            buttons_[index]->setFrame({0, y, width, alertButtonHeight});
            y += alertButtonHeight;
        }
        if (cancelIndex_ >= 0 && static_cast<std::size_t>(cancelIndex_) < count) {
            buttons_[static_cast<std::size_t>(cancelIndex_)]->setFrame({0, y, width, alertButtonHeight});
            y += alertButtonHeight;
        }
    }
    return y;
}

void AlertView::layoutSubviews()
{
    // The second test catches an alert whose content has not been built, even if it has no buttons
    // to compare.
    if (buttons_.size() != buttonTitles_.size() || (!titleLabel_->superview()))
        rebuildContent();
    const double height = contentHeight();
    // Taken before the bounds change and put back after, so the alert grows or shrinks evenly
    // above and below its middle.
    const gfx::Point center = this->center();
    setBounds({0, 0, width, height});
    setCenter(center);
}

void AlertView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    painter.setStrokeColor(separatorColor);
    painter.setLineWidth(0.5);
    for (const auto& button : buttons_) {
        const gfx::Rect frame = button->frame();
        painter.strokeLine({frame.minX(), frame.minY()}, {frame.maxX(), frame.minY()});
        // Only the right-hand button of a side-by-side pair starts beyond the left edge, so only
        // it gets the upright line.
        if (frame.minX() > 0)
            painter.strokeLine({frame.minX(), frame.minY()}, {frame.minX(), frame.maxY()});
    }
}

void AlertView::show()
{
    if (visible_)
        return;
    auto self = std::static_pointer_cast<AlertView>(sharedView());
    // Built afresh and measured here because the frame that centres the alert needs the final
    // height.
    rebuildContent();
    const double height = contentHeight();
    const gfx::Rect screen = Screen::main().orientedBounds();
    auto window = Window::create(screen);
    window->setWindowLevel(Window::levelAlert);
    window->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    setFrame({(screen.width() - width) / 2, (screen.height() - height) / 2, width, height});
    window->addSubview(self);
    window_ = window;
    if (auto delegate = delegate_.lock())
        delegate->willPresentAlertView(*this);
    // Still false during willPresentAlertView; from here on a second show() returns at once.
    visible_ = true;
    Application::shared().alertDidShow(self);
    window->setHidden(false);
    if (!fields_.empty()) {
        // Read before makeKeyWindow, after which it would name the alert's own window. Alerts
        // without fields leave the key window alone, as they need no keyboard.
        previousKeyWindow_ = Application::shared().keyWindow();
        window->makeKeyWindow();
        fields_.front()->becomeFirstResponder();
    }
    if (auto delegate = delegate_.lock())
        delegate->didPresentAlertView(*this);
}

void AlertView::pressButtonAtIndex(int index)
{
    if (!visible_ || index < 0 || index >= numberOfButtons())
        return;
    // A disabled button cannot be pressed from code either. The size check covers a title added
    // since the last rebuild, which has no button yet.
    if (index < static_cast<int>(buttons_.size()) && !buttons_[static_cast<std::size_t>(index)]->isEnabled())
        return;
    // Holds the alert through the delegate call and the dismissal, either of which may drop the
    // last other reference.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
    // Does nothing if the delegate has already dismissed the alert while handling the click.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!visible_)
        return;
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, index);
    // Ends editing while the fields are still in their window, before the view is removed from it.
    endEditing(true);
    visible_ = false;
    auto window = window_.lock();
    removeFromSuperview();
    if (window) {
        window->resignKeyWindow();
        window->setHidden(true);
    }
    window_.reset();
    // The former key window gets its role back only if it still exists, is not hidden and no other
    // window has become key in the meantime, for instance one opened by the delegate.
    if (auto previous = previousKeyWindow_.lock(); previous && !previous->isHidden() && !Application::shared().keyWindow())
        previous->makeKeyWindow();
    previousKeyWindow_.reset();
    Application::shared().alertDidHide(this);
    // Comes last, when the window is released and the application has been told, so the delegate
    // finds the alert fully gone.
    if (auto delegate = delegate_.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

} // namespace ui
