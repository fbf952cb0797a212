/*
 * Builds a panel with a cancel and a confirm button over a date wheel, slides it in and out, and
 * passes button taps to a delegate. Creation has a fixed order: the object becomes shared, build()
 * makes the subviews, then attachActions() hooks up the buttons build() made. A confirm stores the
 * wheel's date in selectData_ before the delegate is called, so the delegate can read it there.
 */
#include "views/MyDatePicker.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

std::shared_ptr<ui::Button> myDatePickerBarButton(const gfx::Rect& frame, const char* title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::helvetica(15));
    const gfx::Color blue = gfx::Color::fromRgb255(0, 153, 252);
    button->setTitleColor(blue, ui::ControlState::Normal);
    // The same blue for both states keeps the title's colour unchanged while the button is
    // pressed.
    button->setTitleColor(blue, ui::ControlState::Highlighted);
    return button;
}

} // namespace

std::shared_ptr<MyDatePicker> MyDatePicker::initWithFrame(const gfx::Rect& frame)
{
    auto panel = std::make_shared<MyDatePicker>(frame);
    panel->build();
    panel->attachActions();
    return panel;
}

MyDatePicker::MyDatePicker(const gfx::Rect& frame)
    : ui::View(frame)
{
}

void MyDatePicker::build()
{
    setBackgroundColor(gfx::Color::white());
    auto bar = ui::View::create(gfx::Rect{0, 0, 320, 45});
    bar->setBackgroundColor(gfx::Color::fromRgb255(242, 242, 242));
    // A 20-point button in the 45-point bar is centred by (45 - 20) / 2 = 12.5.
    cancelBtn_ = myDatePickerBarButton(gfx::Rect{0, 12.5, 80, 20}, "取消");
    confirmBtn_ = myDatePickerBarButton(gfx::Rect{230, 12.5, 80, 20}, "确定");
    bar->addSubview(cancelBtn_);
    bar->addSubview(confirmBtn_);
    addSubview(bar);

    myDatePicker_ = ui::DatePicker::create(gfx::Rect{0, 40, 320, ui::DatePicker::naturalSize.height});
    myDatePicker_->setDatePickerMode(ui::DatePickerMode::Date);
    myDatePicker_->setBackgroundColor(gfx::Color::white());
    myDatePicker_->setMinimumDate(fnd::Date::fromSeconds(0));
    myDatePicker_->setMaximumDate(fnd::Date::fromSeconds(kLatestSeconds));
    addSubview(myDatePicker_);
}

void MyDatePicker::setCurDateWith(std::int64_t seconds)
{
    // Needs the wheel that build() makes, so it works only on a panel made by initWithFrame.
    myDatePicker_->setDate(fnd::Date::fromSeconds(static_cast<double>(seconds)), true);
}

void MyDatePicker::slideIn(double seconds)
{
    double top = 320;
    if (fnd::Device::current().systemVersionNumber() < 7)
        top = ui::Screen::main().bounds().height() == 568 ? 250 : 160;
    // The animation block holds a strong pointer, so the panel lives at least as long as the
    // block.
    auto panel = std::static_pointer_cast<MyDatePicker>(sharedView());
    ui::View::animate(seconds, 0, ui::AnimationOptions::CurveEaseInOut,
        [panel, top] { panel->setFrame({ 0, top, 320, 140 }); });
}

void MyDatePicker::slideOut(double seconds, std::function<void()> arrived)
{
    auto panel = std::static_pointer_cast<MyDatePicker>(sharedView());
    ui::View::animate(seconds, 0, ui::AnimationOptions::CurveEaseInOut,
        [panel] { panel->setFrame({ 0, 960, 320, 140 }); },
        [arrived = std::move(arrived)](bool) {
            if (arrived)
                arrived();
        });
}

void MyDatePicker::attachActions()
{
    // The buttons belong to the panel, so a strong pointer in their actions would form a cycle and
    // the panel would never be freed.
    std::weak_ptr<ui::View> weak = weakView();
    cancelBtn_->addAction(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<MyDatePicker>(weak.lock()))
                self->cancelBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    confirmBtn_->addAction(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<MyDatePicker>(weak.lock()))
                self->confirmBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
}

void MyDatePicker::cancelBtnClick()
{
    if (auto delegate = touchdelegate_.lock())
        delegate->datePickerCancel();
}

void MyDatePicker::confirmBtnClick()
{
    if (auto delegate = touchdelegate_.lock()) {
        // The date is taken only when a delegate is there; a confirm without one leaves
        // selectData_ as it was.
        selectData_ = myDatePicker_->date();
        delegate->datePickerConfirm();
    }
}
