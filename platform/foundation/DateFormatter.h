#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Writes and reads dates by a Unicode date pattern: y (year; "yy" two digits), M (month;
// "MMM" short and "MMMM" full name), d, H (0-23), h (1-12), m, s, a (half-day marker),
// E ("E" to "EEE" short weekday, "EEEE" full, "EEEEE" narrow), text in single quotes ("''"
// is a quote). Other letters and all other characters stand for themselves.
// Defaults: the device's time zone and locale, an empty pattern.
// The const calls may run on several threads at once; the setters may not overlap any call.
class DateFormatter {
public:
    DateFormatter();
    explicit DateFormatter(std::string_view format);

    // A compiled formatter for `format` with the device's time zone and locale as they are now,
    // kept per thread and reused, so that reading or writing a date does not compile the pattern
    // again. The reference stays valid on the calling thread.
    static const DateFormatter& shared(std::string_view format);

    void setDateFormat(std::string_view format);
    const std::string& dateFormat() const { return format_; }
    void setTimeZone(TimeZone timeZone) { calendar_.setTimeZone(std::move(timeZone)); }
    const TimeZone& timeZone() const { return calendar_.timeZone(); }
    void setLocale(Locale locale) { locale_ = std::move(locale); }
    const Locale& locale() const { return locale_; }

    std::string stringFromDate(Date date) const;
    // Nothing unless the whole text reads by the pattern with every field in range (a year from
    // 1 to 9999; a weekday given in words must agree with the date). Fields the pattern lacks are taken from
    // 1970-01-01 00:00:00.
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Field {
        char letter = 0; // 0 for literal text
        int count = 0;
        std::string literal;
    };

    static std::vector<Field> compile(std::string_view format);

    std::string format_;
    std::vector<Field> fields_;
    Calendar calendar_; // holds the time zone; kept so that no call copies the zone
    Locale locale_;
};

} // namespace fnd
