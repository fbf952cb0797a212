#pragma once

#include "platform/foundation/Date.h"
#include "platform/ui/Control.h"

#include <optional>

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Wheels for a date, in the device's time zone, of the platform's natural size (320 × 216).
// The date starts as the moment of creation and always lies between the minimum and maximum
// dates. Setting it from code sends nothing; a person turning the wheels sends ValueChanged.
class DatePicker : public Control {
public:
    static constexpr gfx::Size naturalSize{320, 216};

    static std::shared_ptr<DatePicker> create(const gfx::Rect& frame = {});
    explicit DatePicker(const gfx::Rect& frame = {});

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
    fnd::Date date() const { return date_; }
    void setDate(fnd::Date date, bool animated = false);
    const std::optional<fnd::Date>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<fnd::Date> date);
    const std::optional<fnd::Date>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<fnd::Date> date);
    // Seconds, for the count-down mode.
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double seconds) { countDown_ = seconds; }

    // A person turning the wheels to `date`: the picker settles on the nearest allowed date
    // and sends ValueChanged when its date changed.
    void spinToDate(fnd::Date date);
    // The wheels as a person sees them (year, month, day for a date): their count, the text
    // `offset` rows from a wheel's middle row, and a person turning a wheel by `steps` rows.
    int wheelCount() const;
    std::string wheelText(int wheel, int offset) const;
    void turnWheel(int wheel, int steps);

    // A drag along a wheel turns it with the finger; a tap above or below the middle turns it
    // to the row tapped.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    gfx::Size sizeThatFits(gfx::Size) const override { return naturalSize; }
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override;

private:
    fnd::Date clamped(fnd::Date date) const;
    std::vector<std::vector<std::string>> wheelTexts(int offset) const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    fnd::Date date_;
    std::optional<fnd::Date> minimum_;
    std::optional<fnd::Date> maximum_;
    double countDown_ = 0;
    std::optional<gfx::Point> touchStart_;
};

} // namespace ui
