/*
 * Runs a multi-line text editor with a live counter of free units and gives the result to its
 * opener. The constructor builds both controls, so the opener can set text, index and delegate
 * before the push; viewDidLoad only places them and connects the delegate and the tap. A proposed
 * edit passes through textViewShouldChangeTextInRange, which updates the counter and accepts or
 * refuses the edit. The right bar item and PopViewController both end in saveEvent, which hands
 * over the text before it pops.
 */
#include "resume/TextViewController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace {

bool textEditorBeforeIos7()
{
    return fnd::Device::current().systemVersionNumber() < 7;
}

} // namespace

std::shared_ptr<TextViewController> TextViewController::create()
{
    return std::make_shared<TextViewController>();
}

TextViewController::TextViewController()
{
    const bool old = textEditorBeforeIos7();
    // From iOS 7 on the content runs under the 64 points of status and navigation bar, so the box
    // starts at 66 there; earlier systems lay the view out below the bar and 2 is enough.
    textView_ = ui::TextView::create(old ? gfx::Rect { 5, 2, 310, 180 } : gfx::Rect { 5, 66, 310, 140 });
    textView_->setFont(gfx::Font::helvetica(16));
    textView_->setTextAlignment(gfx::TextAlignment::Natural);
    textView_->setBorderWidth(1);
    textView_->setBorderColor(gfx::Color::fromRgb255(128, 128, 128));
    textView_->setCornerRadius(4);
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    numLabel_ = ui::Label::create();
    numLabel_->setFrame(old ? gfx::Rect { 220, 136, 100, 40 } : gfx::Rect { 220, 200, 100, 40 });
    numLabel_->setFont(gfx::Font::helvetica(15));
    numLabel_->setTextColor(gfx::Color::fromRgb255(128, 128, 128));
    numLabel_->setTextAlignment(gfx::TextAlignment::Center);
    numLabel_->setBackgroundColor(gfx::Color::clear());
    showFree(kMaxUnits);
}

std::string TextViewController::text() const
{
    return textView_->text();
}

void TextViewController::showFree(std::size_t units)
{
    numLabel_->setText(std::to_string(units) + "/" + std::to_string(kMaxUnits));
}

void TextViewController::setInputFieldWithString(const std::string& text)
{
    textView_->setText(text);
    const std::size_t length = fnd::utf16Length(text);
    // The units are unsigned, so the subtraction must not go below zero: 150 units show 250/400,
    // while 450 show 0/400.
    showFree(length > kMaxUnits ? 0 : kMaxUnits - length);
}

void TextViewController::initNavBarWithTitle(const std::string& title)
{
    setTitle(title);
    initRightNavBtm();
    setRightNavBtmTitle("确定");
}

void TextViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    // Connected here because a shared pointer to this object cannot be had inside its constructor.
    // It is weak because the screen already owns the text view.
    textView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(
        std::static_pointer_cast<TextViewController>(sharedBase())));
    root->addSubview(textView_);
    root->addSubview(numLabel_);
    // A tap beside the text puts the keyboard away.
    std::weak_ptr<ui::TextView> weakText = textView_;
    root->addGestureRecognizer(ui::TapGestureRecognizer::create(sharedBase(), [weakText](ui::GestureRecognizer&) {
        if (auto text = weakText.lock())
            text->resignFirstResponder();
    }));
}

void TextViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

bool TextViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                          const std::string& replacement)
{
    const std::string& current = textView.text();
    const std::size_t before = fnd::utf16Length(current);
    // The range is clamped to the text, so the unsigned arithmetic below cannot wrap. With 398
    // units, inserting 3 gives 401 and is refused; with 450 units, deleting 10 gives 440 and is
    // accepted because the text shrinks.
    const std::size_t location = std::min(range.location, before);
    const std::size_t length = std::min(range.length, before - location);
    const std::size_t after = before - length + fnd::utf16Length(replacement);
    showFree(after > kMaxUnits ? 0 : kMaxUnits - after);
    // A text handed in over the limit may still be cut down.
    return after <= kMaxUnits || after <= before;
}

void TextViewController::rightNavItemClicked()
{
    saveEvent();
}

void TextViewController::PopViewController()
{
    saveEvent();
}

void TextViewController::saveEvent()
{
    // The pop may release the last outside reference to this screen, so one is held until the
    // method ends.
    auto keepAlive = sharedBase();
    if (touchdelegate_)
        touchdelegate_->setTextWithStringIndex(text(), index_);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
