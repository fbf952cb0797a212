/*
 * Keeps a chosen date, or a count-down length, and shows it as turning wheels. No row is stored:
 * wheelTexts() works out the text at a given distance from the selection, and drawing,
 * wheelCount() and wheelText() read from it. A finished touch becomes a wheel and a number of
 * steps for turnWheel(), which hands a new date to spinToDate(); that limits it and sends
 * ValueChanged only on a change. Count-down turns change their own value and leave the date and
 * its limits alone.
 */
#include "platform/ui/DatePicker.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ui {

namespace {

constexpr double rowHeight = 36;

std::string twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

std::shared_ptr<DatePicker> DatePicker::create(const gfx::Rect& frame)
{
    return std::make_shared<DatePicker>(frame);
}

DatePicker::DatePicker(const gfx::Rect& frame)
    : Control(frame.size.isEmpty() ? gfx::Rect{frame.origin, naturalSize} : frame)
    , date_(fnd::Date::now())
{
}

// A limit that is not set does not bind. The maximum is applied last, so it wins should the
// minimum lie after it.
fnd::Date DatePicker::clamped(fnd::Date date) const
{
    if (minimum_ && date < *minimum_)
        date = *minimum_;
    if (maximum_ && date > *maximum_)
        date = *maximum_;
    return date;
}

void DatePicker::setDate(fnd::Date date, bool)
{
    date_ = clamped(date);
}

void DatePicker::setMinimumDate(std::optional<fnd::Date> date)
{
    // The held date is limited again at once, so a new limit may move it; no event tells of that.
    minimum_ = date;
    date_ = clamped(date_);
}

void DatePicker::setMaximumDate(std::optional<fnd::Date> date)
{
    maximum_ = date;
    date_ = clamped(date_);
}

void DatePicker::spinToDate(fnd::Date date)
{
    const fnd::Date settled = clamped(date);
    if (settled == date_)
        return;
    // The date is stored before the actions run, so that they read the new one. `self` holds the
    // picker while they do, as an action may let go of its last owner.
    date_ = settled;
    auto self = sharedView();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

int DatePicker::wheelCount() const
{
    return static_cast<int>(wheelTexts(0).size());
}

std::string DatePicker::wheelText(int wheel, int offset) const
{
    const auto wheels = wheelTexts(offset);
    if (wheel < 0 || wheel >= static_cast<int>(wheels.size()))
        return {};
    return wheels[static_cast<std::size_t>(wheel)].front();
}

void DatePicker::turnWheel(int wheel, int steps)
{
    if (steps == 0 || wheel < 0 || wheel >= wheelCount())
        return;
    const fnd::Calendar calendar = fnd::Calendar::current();
    fnd::DateComponents parts = calendar.components(date_);
    // C++ keeps the sign in %, hence the second turn: month 0 gives (-1 + 12) % 12 + 1 = 12, and
    // month 13 gives 1.
    auto wrap = [](int value, int first, int count) { return ((value - first) % count + count) % count + first; };
    // Time wheels do not carry into each other or into the day: 23:50 with the minutes turned by
    // 20 becomes 23:10.
    auto turnTime = [&](int timeWheel) {
        if (timeWheel == 0)
            parts.hour = wrap(parts.hour + steps, 0, 24);
        else
            parts.minute = wrap(parts.minute + steps, 0, 60);
    };
    switch (mode_) {
    // Only the year runs on without wrapping; December turned by one is January of the same year.
    // The day is cut after a year turn too: 29 February 2024 becomes 28 February 2025.
    case DatePickerMode::Date:
        if (wheel == 0)
            parts.year += steps;
        else if (wheel == 1)
            parts.month = wrap(parts.month + steps, 1, 12);
        else
            parts.day = wrap(parts.day + steps, 1, fnd::Calendar::daysInMonth(parts.year, parts.month));
        // A day the new month lacks settles on its last day, as the wheel does.
        parts.day = std::min(parts.day, fnd::Calendar::daysInMonth(parts.year, parts.month));
        break;
    case DatePickerMode::Time:
        turnTime(wheel);
        break;
    case DatePickerMode::DateAndTime:
        // The day wheel counts calendar days, so it crosses into other months and years. The time
        // wheels come after it, hence `wheel - 1` below.
        if (wheel == 0) {
            spinToDate(calendar.dateByAddingDays(date_, steps));
            return;
        }
        turnTime(wheel - 1);
        break;
    case DatePickerMode::CountDownTimer: {
        // Works in whole minutes, dropping odd seconds. From 90 minutes, the minute wheel turned
        // by 40 keeps the hour's 60 and wraps 30 + 40 to 10, giving 70 minutes, or 4200 seconds.
        const int minutes = static_cast<int>(countDown_ / 60);
        const int turned = wheel == 0 ? std::max(0, minutes + steps * 60) : minutes / 60 * 60 + wrap(minutes % 60 + steps, 0, 60);
        countDown_ = turned * 60.0;
        sendActionsForControlEvents(ControlEvent::ValueChanged);
        return;
    }
    }
    spinToDate(calendar.dateFromComponents(parts));
}

void DatePicker::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!touches.empty())
        touchStart_ = touches.front()->locationInView(this);
    Control::touchesBegan(touches, event);
}

void DatePicker::touchesEnded(const TouchSet& touches, const Event& event)
{
    // Taken and cleared in one step, so the next touch cannot start from this one's point.
    const auto start = std::exchange(touchStart_, std::nullopt);
    Control::touchesEnded(touches, event);
    const int wheels = wheelCount();
    if (touches.empty() || wheels == 0)
        return;
    const gfx::Point point = touches.front()->locationInView(this);
    const gfx::Point from = start.value_or(point);
    const gfx::Rect area = bounds().standardized();
    // The wheel is the one first touched, even if the finger drifts sideways. At a width of 320
    // with three wheels, x = 150 is wheel 1; x = 320 would give 3 and is held to 2.
    const int wheel = std::clamp(static_cast<int>((from.x - area.x()) / (area.width() / wheels)), 0, wheels - 1);
    // Under half a row of vertical movement is a tap. Dragging up by 72 points turns two rows
    // forward; a tap 36 points below the middle turns one. A tap in the middle row rounds to 0,
    // which turnWheel() ignores.
    const bool dragged = std::abs(point.y - from.y) >= rowHeight / 2;
    const double distance = dragged ? from.y - point.y : point.y - area.midY();
    turnWheel(wheel, static_cast<int>(std::lround(distance / rowHeight)));
}

// The texts of each wheel for the row `offset` rows away from the selected one.
std::vector<std::vector<std::string>> DatePicker::wheelTexts(int offset) const
{
    const fnd::Calendar calendar = fnd::Calendar::current();
    fnd::DateComponents parts = calendar.components(date_);
    switch (mode_) {
    // Each column moves by itself: one row below 31 January stand the next year, February and day
    // 1. Taking offset % 12 before adding 12 keeps the sum from going negative however far the
    // offset reaches.
    case DatePickerMode::Date: {
        fnd::DateComponents year = parts;
        year.year += offset;
        fnd::DateComponents month = parts;
        month.month = (parts.month - 1 + offset % 12 + 12) % 12 + 1;
        const int days = fnd::Calendar::daysInMonth(parts.year, parts.month);
        const int day = (parts.day - 1 + offset % days + days) % days + 1;
        return {{std::to_string(year.year) + "年"}, {std::to_string(month.month) + "月"}, {std::to_string(day) + "日"}};
    }
    case DatePickerMode::Time: {
        const int hour = (parts.hour + offset % 24 + 24) % 24;
        const int minute = (parts.minute + offset % 60 + 60) % 60;
        return {{twoDigits(hour)}, {twoDigits(minute)}};
    }
    case DatePickerMode::DateAndTime: {
        const fnd::Date day = calendar.dateByAddingDays(date_, offset);
        fnd::DateFormatter formatter("M月d日 E");
        const int hour = (parts.hour + offset % 24 + 24) % 24;
        const int minute = (parts.minute + offset % 60 + 60) % 60;
        return {{formatter.stringFromDate(day)}, {twoDigits(hour)}, {twoDigits(minute)}};
    }
    case DatePickerMode::CountDownTimer: {
        const int total = static_cast<int>(countDown_ / 60);
        const int hours = std::max(0, total / 60 + offset);
        const int minutes = ((total % 60) + offset % 60 + 60) % 60;
        return {{std::to_string(hours) + " 小时"}, {std::to_string(minutes) + " 分钟"}};
    }
    }
    return {};
}

// Lays the rows out from `rect`, which has to be the whole bounds for a tap to match the row seen,
// as touchesEnded() measures from bounds().
void DatePicker::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const gfx::Rect area = rect.standardized();
    const double middle = area.midY();
    painter.setStrokeColor(gfx::Color::fromWhite(0.8));
    painter.setLineWidth(0.5);
    painter.strokeLine({area.x(), middle - rowHeight / 2}, {area.maxX(), middle - rowHeight / 2});
    painter.strokeLine({area.x(), middle + rowHeight / 2}, {area.maxX(), middle + rowHeight / 2});
    for (int offset = -2; offset <= 2; ++offset) {
        const auto wheels = wheelTexts(offset);
        if (wheels.empty())
            continue;
        const double width = area.width() / static_cast<double>(wheels.size());
        gfx::TextStyle style;
        style.font = gfx::Font::systemFont(offset == 0 ? 21 : 18);
        style.color = offset == 0 ? gfx::Color::black() : gfx::Color::fromWhite(0.6, 1.0 - 0.25 * std::abs(offset));
        style.alignment = gfx::TextAlignment::Center;
        style.maxLines = 1;
        const double line = gfx::TextMeasurer::current()->lineHeight(style.font);
        // Centres the text line on its row; positive offsets lie below the middle, the same
        // direction turnWheel() counts as forward.
        const double y = middle + offset * rowHeight - line / 2;
        for (std::size_t wheel = 0; wheel < wheels.size(); ++wheel)
            painter.drawText(wheels[wheel].front(), {area.x() + width * wheel, y, width, line + 0.01}, style);
    }
}

std::string DatePicker::displayedText() const
{
    const char* pattern = mode_ == DatePickerMode::Date ? "yyyy-MM-dd"
        : mode_ == DatePickerMode::Time               ? "HH:mm"
                                                      : "yyyy-MM-dd HH:mm";
    // Count-down mode leaves before the pattern is used and gives whole seconds, cut and not
    // rounded.
    if (mode_ == DatePickerMode::CountDownTimer)
        return std::to_string(static_cast<long long>(countDown_)) + " s";
    return fnd::DateFormatter(pattern).stringFromDate(date_);
}

} // namespace ui
