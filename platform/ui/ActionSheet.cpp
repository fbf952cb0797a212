/*
 * Lays out a list of button titles as a panel and runs it from showing to dismissal. show() builds
 * the views, puts the sheet in a window of its own and registers it with the application; a tap
 * goes through pressButtonAtIndex to the delegate and then to dismissWithClickedButtonIndex, which
 * undoes all of this. visible_ guards both ends, so a second show or dismissal does nothing. The
 * sheet must be owned by a shared_ptr, since showing and dismissing ask for sharedView().
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <limits>

namespace ui {

namespace {

constexpr double margin = 8;
constexpr double buttonHeight = 44;

} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    auto sheet = std::make_shared<ActionSheet>();
    sheet->setTitle(std::move(title));
    sheet->setDelegate(std::move(delegate));
    // The order of adding fixes the indices: with a destructive button, two others and a cancel
    // button they are 0, 1 and 2, and 3. Without a destructive button the others start at 0.
    if (destructiveButtonTitle)
        sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(std::move(*destructiveButtonTitle)));
    for (auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(std::move(other));
    if (cancelButtonTitle)
        sheet->setCancelButtonIndex(sheet->addButtonWithTitle(std::move(*cancelButtonTitle)));
    return sheet;
}

ActionSheet::ActionSheet()
    : titleLabel_(Label::create())
{
    titleLabel_->setFont(gfx::Font::systemFont(13));
    titleLabel_->setTextColor(gfx::Color::fromWhite(0.55));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setTitle(std::string title)
{
    title_ = std::move(title);
    titleLabel_->setText(title_);
}

int ActionSheet::addButtonWithTitle(std::string title)
{
    buttonTitles_.push_back(std::move(title));
    return static_cast<int>(buttonTitles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return buttonTitles_[static_cast<std::size_t>(index)];
}

// Skips the two special buttons wherever they stand; -1 when no other kind exists.
int ActionSheet::firstOtherButtonIndex() const
{
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelIndex_ && index != destructiveIndex_)
            return index;
    }
    return -1;
}

// Rebuilds the subviews from the titles and returns the height they need, which show() uses to
// place the sheet. The list of subviews is copied first because removing them changes the
// original.
double ActionSheet::layoutContent()
{
    auto subviews = this->subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
    buttons_.clear();
    const double width = Screen::main().orientedBounds().width() - 2 * margin;
    double y = 0;
    if (!title_.empty()) {
        const gfx::Size size = titleLabel_->sizeThatFits({width - 32, std::numeric_limits<double>::infinity()});
        titleLabel_->setFrame({16, 14, width - 32, size.height});
        addSubview(titleLabel_);
        // The title's height plus 14 points above and 14 below.
        y = size.height + 28;
    }
    // The sheet owns its buttons, so a handler holding the sheet strongly would form a cycle and
    // neither would be freed.
    std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(sharedView());
    const auto makeButton = [&](int index) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(buttonTitleAtIndex(index));
        button->titleLabel()->setFont(index == cancelIndex_ ? gfx::Font::boldSystemFont(20) : gfx::Font::systemFont(20));
        if (index == destructiveIndex_)
            button->setTitleColor(gfx::Color::fromRgb255(255, 59, 48));
        button->setBackgroundColor(gfx::Color::fromWhite(0.97));
        button->addTarget(weak, [weak, index](Control&) {
            if (auto sheet = weak.lock())
                sheet->pressButtonAtIndex(index);
        }, ControlEvent::TouchUpInside);
        buttons_.push_back(button);
        return button;
    };
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index == cancelIndex_)
            continue;
        auto button = makeButton(index);
        button->setFrame({0, y, width, buttonHeight});
        addSubview(button);
        y += buttonHeight + 0.5;
    }
    // The cancel button comes last, after a gap, whatever its index. Without a title, two buttons
    // and a cancel button take 44.5 + 44.5 + 8 + 44 = 141 points.
    if (cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons()) {
        y += margin;
        auto button = makeButton(cancelIndex_);
        button->setFrame({0, y, width, buttonHeight});
        button->setCornerRadius(4);
        addSubview(button);
        y += buttonHeight;
    }
    return y;
}

void ActionSheet::showInView(const std::shared_ptr<View>&)
{
    show();
}

void ActionSheet::show()
{
    if (visible_)
        return;
    auto self = std::static_pointer_cast<ActionSheet>(sharedView());
    const gfx::Rect screen = Screen::main().orientedBounds();
    // Must come before setFrame below: the sheet is anchored to the bottom edge, so its top
    // depends on its height.
    const double height = layoutContent();
    setBackgroundColor(gfx::Color::fromWhite(0.85));
    setCornerRadius(4);
    setClipsToBounds(true);
    auto window = Window::create(screen);
    window->setWindowLevel(Window::levelAlert);
    window->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    setFrame({margin, screen.height() - margin - height, screen.width() - 2 * margin, height});
    window->addSubview(self);
    window_ = window;
    if (auto delegate = delegate_.lock())
        delegate->willPresentActionSheet(*this);
    // Set before the application and the window learn of the sheet, but after
    // willPresentActionSheet, during which isVisible() is still false.
    visible_ = true;
    Application::shared().actionSheetDidShow(self);
    window->setHidden(false);
    if (auto delegate = delegate_.lock())
        delegate->didPresentActionSheet(*this);
}

void ActionSheet::pressButtonAtIndex(int index)
{
    if (!visible_ || index < 0 || index >= numberOfButtons())
        return;
    // Keeps the sheet alive through the delegate call, which may release the last other reference.
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate has already dismissed the sheet in its click handler, visible_ is false and
    // this call does nothing, so the dismissal is not reported twice.
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool)
{
    if (!visible_)
        return;
    auto self = sharedView();
    if (auto delegate = delegate_.lock())
        delegate->actionSheetWillDismissWithButtonIndex(*this, index);
    // Cleared before the teardown, with the did-dismiss call left to the very end, so that a
    // delegate may show the same sheet again from there.
    visible_ = false;
    auto window = window_.lock();
    removeFromSuperview();
    if (window)
        window->setHidden(true);
    window_.reset();
    Application::shared().actionSheetDidHide(this);
    if (auto delegate = delegate_.lock())
        delegate->actionSheetDidDismissWithButtonIndex(*this, index);
}

} // namespace ui
