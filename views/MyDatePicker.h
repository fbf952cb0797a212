#pragma once

#include "platform/foundation/Date.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {
class Button;
class DatePicker;
}

// Told when the date panel's buttons are pressed. Owners implement both.
class MyDatePickerDelegate {
public:
    virtual ~MyDatePickerDelegate() = default;
    virtual void datePickerCancel() { }
    virtual void datePickerConfirm() { }
};

// A date panel 320 points wide: a bar with "取消" and "确定" over a day-month-year wheel that
// stays between 1970-01-01 00:00 UTC and kLatestSeconds. Without a delegate neither button
// does anything. Main thread only.
class MyDatePicker : public ui::View {
public:
    static constexpr double kLatestSeconds = 4102416000;

    static std::shared_ptr<MyDatePicker> initWithFrame(const gfx::Rect& frame);
    explicit MyDatePicker(const gfx::Rect& frame);

    // Seconds since 1970-01-01 00:00 UTC; the wheel turns there, animated.
    void setCurDateWith(std::int64_t seconds);
    // Slides the panel, 320 × 140, up to y 320 (before iOS 7: 250 on a 568-point screen, 160
    // on others) or back down to y 960, easing in and out over `seconds`; `arrived` runs when
    // the slide down has ended.
    void slideIn(double seconds);
    void slideOut(double seconds, std::function<void()> arrived);
    // The wheel's date at the last confirm; the moment of creation before any.
    fnd::Date selectData() const { return selectData_; }
    const std::shared_ptr<ui::DatePicker>& myDatePicker() const { return myDatePicker_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { return confirmBtn_; }
    // Not owned.
    void setTouchdelegate(std::weak_ptr<MyDatePickerDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    std::shared_ptr<MyDatePickerDelegate> touchdelegate() const { return touchdelegate_.lock(); }

    std::string className() const override { return "MyDatePicker"; }

private:
    // The tree is made once the panel is shared.
    void build();
    void attachActions();
    void cancelBtnClick();
    void confirmBtnClick();

    std::shared_ptr<ui::DatePicker> myDatePicker_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::Button> confirmBtn_;
    fnd::Date selectData_ = fnd::Date::now();
    std::weak_ptr<MyDatePickerDelegate> touchdelegate_;
};
