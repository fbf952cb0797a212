/*
 * Shows a one-line text field with a length counter and gives the entered text back to the opener.
 * Creation loads the view at once, which builds the field and the label. An edit then trims the
 * text to the maximum, unless an input method is composing, and redraws the counter; confirming
 * trims once more, calls the delegate and pops. Lengths are counted in UTF-16 units, while
 * trimming steps back from the limit until no visible character is split.
 */
#include "views/InputViewController.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point that starts at `at` and the one that ends there, with their lengths.
char32_t codePointAt(const std::u16string& text, std::size_t at)
{
    // Zero stands for the end of the text; it lies in none of the ranges tested below, so callers
    // need no separate check.
    if (at >= text.size())
        return 0;
    // In hex, D83D DE00 gives 10000 + F400 + 200 = 1F600. A surrogate without its partner falls
    // through and is returned as it is.
    if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]))
        return 0x10000 + ((char32_t(text[at]) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
    return text[at];
}

std::size_t unitsBefore(const std::u16string& text, std::size_t at)
{
    if (at >= 2 && isLowSurrogate(text[at - 1]) && isHighSurrogate(text[at - 2]))
        return 2;
    return at >= 1 ? 1 : 0;
}

char32_t codePointBefore(const std::u16string& text, std::size_t at)
{
    const std::size_t units = unitsBefore(text, at);
    return units == 0 ? 0 : codePointAt(text, at - units);
}

// Code points that belong to the character before them.
bool extendsPrevious(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
        || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F)
        || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)
        || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x3099 && c <= 0x309A);
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

} // namespace

std::string InputViewController::cutToWholeCharacters(std::string_view text, std::size_t maxUnits)
{
    const std::u16string units = fnd::toUtf16(text);
    if (units.size() <= maxUnits)
        return std::string(text);
    std::size_t cut = maxUnits;
    if (cut > 0 && isLowSurrogate(units[cut]) && isHighSurrogate(units[cut - 1]))
        --cut;
    // Each pass that continues lowers the cut, so the loop ends at a character boundary or at 0.
    // For "e" plus U+0301 with one unit allowed, the mark after the cut extends the letter before
    // it, so the cut falls to 0 and the result is empty.
    while (cut > 0) {
        const char32_t next = codePointAt(units, cut);
        const char32_t previous = codePointBefore(units, cut);
        if (extendsPrevious(next) || previous == 0x200D) {
            cut -= unitsBefore(units, cut);
            continue;
        }
        if (isRegionalIndicator(next) && isRegionalIndicator(previous)) {
            // Flags are pairs of indicators: an odd run before the cut means one is split.
            std::size_t run = 0;
            // An indicator takes two units, hence the steps of 2. Two flags are 8 units; with 6
            // allowed the run before the cut is 3, so the cut moves to 4 and the first flag stays.
            // There the run is 2 and the loop stops.
            for (std::size_t at = cut; at > 0 && isRegionalIndicator(codePointBefore(units, at)); at -= 2)
                ++run;
            if (run % 2 == 1) {
                cut -= 2;
                continue;
            }
        }
        break;
    }
    return fnd::fromUtf16(std::u16string_view(units).substr(0, cut));
}

std::shared_ptr<InputViewController> InputViewController::create()
{
    auto controller = initWithMaxCount(kDefaultMax);
    controller->showCount(static_cast<std::size_t>(kDefaultMax));
    return controller;
}

// The view is asked for only after make_shared returns, because viewDidLoad hands out shared and
// weak pointers to the controller; the constructor would be too early.
std::shared_ptr<InputViewController> InputViewController::initWithMaxCount(long max)
{
    auto controller = std::make_shared<InputViewController>(max);
    controller->view();
    return controller;
}

// A negative maximum becomes 0, which the later casts to size_t rely on: -1 would turn into a huge
// limit and nothing would be cut.
InputViewController::InputViewController(long max)
    : max_(std::max(0L, max))
{
}

void InputViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    std::weak_ptr<ui::View> weakRoot = root;
    root->addGestureRecognizer(ui::TapGestureRecognizer::create(root, [weakRoot](ui::GestureRecognizer&) {
        if (auto shown = weakRoot.lock())
            shown->endEditing(true);
    }));

    const bool laterSystem = fnd::Device::current().systemVersionNumber() >= 7;
    inputField_ = ui::TextField::create({ 5, laterSystem ? 68.0 : 4.0, 310, 44 });
    inputField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    inputField_->setBackgroundColor(gfx::Color::white());
    inputField_->setFont(gfx::Font::helvetica(15));
    inputField_->setTextAlignment(gfx::TextAlignment::Left);
    inputField_->setKeyboardType(ui::KeyboardType::Default);
    inputField_->setReturnKeyType(ui::ReturnKeyType::Done);
    inputField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    inputField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    inputField_->setTag(kInputFieldTag);
    inputField_->setDelegate(std::static_pointer_cast<InputViewController>(sharedController()));
    // The controller owns the field and the field holds this action, so the capture is weak to
    // avoid an ownership cycle.
    std::weak_ptr<InputViewController> weakSelf = std::static_pointer_cast<InputViewController>(sharedController());
    inputField_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->EventEditingChanged();
    }, ui::ControlEvent::EditingChanged);
    root->addSubview(inputField_);

    numLabel_ = ui::Label::create({ 260, laterSystem ? 102.0 : 38.0, 50, 50 });
    numLabel_->setFont(gfx::Font::helvetica(15));
    numLabel_->setTextAlignment(gfx::TextAlignment::Center);
    numLabel_->setBackgroundColor(gfx::Color::clear());
    numLabel_->setTextColor(gfx::Color::gray());
    root->addSubview(numLabel_);
    showCount(0);
}

void InputViewController::showCount(std::size_t length)
{
    numLabel_->setText(std::to_string(length) + "/" + std::to_string(max_));
}

// Stores the text uncut: with a maximum of 20, a text of 25 units shows "25/20" until the next
// edit trims it.
void InputViewController::setInputFieldWithString(const std::string& text)
{
    inputField_->setText(text);
    showCount(fnd::utf16Length(text));
}

// While marked text exists the field is left alone, since replacing its text would disturb the
// composition, and the marked units stay out of the count: 22 units with 4 marked and a maximum of
// 20 show "18/20". The minimum keeps the unsigned subtraction from wrapping.
void InputViewController::EventEditingChanged()
{
    const auto marked = inputField_->markedTextRange();
    const std::size_t limit = static_cast<std::size_t>(max_);
    if (!marked && fnd::utf16Length(inputField_->text()) > limit)
        inputField_->setText(cutToWholeCharacters(inputField_->text(), limit));
    const std::size_t length = fnd::utf16Length(inputField_->text());
    const std::size_t composing = marked ? marked->length : 0;
    showCount(length - std::min(length, composing));
}

bool InputViewController::textFieldShouldReturn(ui::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}

void InputViewController::initNavBarWithTitle(const std::string& title)
{
    setTitle(title);
    std::weak_ptr<InputViewController> weakSelf = std::static_pointer_cast<InputViewController>(sharedController());
    auto confirm = ui::BarButtonItem::create(std::string("确定"), ui::BarButtonItemStyle::Plain, weakSelf,
        [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->PopViewController();
        });
    const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
    confirm->setTitleTextAttributes({ white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16) });
    navigationItem().setRightBarButtonItem(confirm);
}

// The delegate gets the text before the pop starts, so the opener can update itself before it
// reappears. Without a delegate or a navigation controller, that step is skipped.
void InputViewController::PopViewController()
{
    // A composition kept as it stood may have gone past the maximum.
    if (touchdelegate_)
        touchdelegate_->setInputIndex(cutToWholeCharacters(inputField_->text(), static_cast<std::size_t>(max_)), index_);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
