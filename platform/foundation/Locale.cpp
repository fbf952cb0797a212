/*
 * Picks between two built-in tables of date symbols by the language part of a locale identifier,
 * and finds the device's identifier in the environment. The constructor decides the language once,
 * and the symbol getters all go through symbols(). The tables are function statics, so the
 * references handed out stay valid after the Locale itself is gone.
 */
#include "platform/foundation/Locale.h"

#include <cstdlib>
#include <string_view>

namespace fnd {

// Both tables in symbols() fill this by position, so the field order must match theirs: swapping
// two arrays of equal size would still compile.
struct Locale::Symbols {
    std::array<std::string, 7> weekdays;
    std::array<std::string, 7> shortWeekdays;
    std::array<std::string, 7> veryShortWeekdays;
    std::array<std::string, 12> months;
    std::array<std::string, 12> shortMonths;
    std::string am;
    std::string pm;
};

Locale::Locale(std::string identifier)
    : identifier_(std::move(identifier))
{
    std::string_view language(identifier_);
    // "zh_CN" and "zh-Hans" both give "zh"; without a separator the find yields npos and the whole
    // text is kept.
    language = language.substr(0, language.find_first_of("_-"));
    chinese_ = language == "zh";
}

std::string_view Locale::deviceSetting()
{
    // POSIX order for the category a locale serves here, the writing of dates; a variable set
    // to nothing counts as unset.
    for (const char* name : { "LC_ALL", "LC_TIME", "LANG" }) {
        // The view returned points into the environment's own storage, so a later change to the
        // variable may invalidate it; current() copies it.
        if (const char* value = std::getenv(name); value && *value)
            return value;
    }
    return {};
}

Locale Locale::current()
{
    std::string_view setting = deviceSetting();
    // "de_DE@euro" becomes "de_DE". Cutting before the test below means "C.UTF-8" also counts as
    // "C" and gives zh_CN.
    setting = setting.substr(0, setting.find_first_of(".@"));
    if (setting.empty() || setting == "C" || setting == "POSIX")
        return Locale("zh_CN");
    return Locale(std::string(setting));
}

const Locale::Symbols& Locale::symbols() const
{
    static const Symbols chinese {
        { "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六" },
        { "周日", "周一", "周二", "周三", "周四", "周五", "周六" },
        { "日", "一", "二", "三", "四", "五", "六" },
        { "一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月" },
        { "1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月" },
        "上午",
        "下午",
    };
    static const Symbols english {
        { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" },
        { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" },
        { "S", "M", "T", "W", "T", "F", "S" },
        { "January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December" },
        { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" },
        "AM",
        "PM",
    };
    return chinese_ ? chinese : english;
}

const std::array<std::string, 7>& Locale::weekdaySymbols() const { return symbols().weekdays; }
const std::array<std::string, 7>& Locale::shortWeekdaySymbols() const { return symbols().shortWeekdays; }
const std::array<std::string, 7>& Locale::veryShortWeekdaySymbols() const { return symbols().veryShortWeekdays; }
const std::array<std::string, 12>& Locale::monthSymbols() const { return symbols().months; }
const std::array<std::string, 12>& Locale::shortMonthSymbols() const { return symbols().shortMonths; }
const std::string& Locale::amSymbol() const { return symbols().am; }
const std::string& Locale::pmSymbol() const { return symbols().pm; }

} // namespace fnd
