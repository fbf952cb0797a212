#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fnd {

// A language and region ("zh_CN", "en_US") with the date symbols it writes. Chinese
// identifiers ("zh", "zh_*") get Chinese symbols; every other one gets English symbols.
class Locale {
public:
    explicit Locale(std::string identifier);
    // The device's: from the first of LC_ALL, LC_TIME and LANG that is set and not empty
    // ("en_US.UTF-8" gives "en_US"); "zh_CN" when none is, or it is "C" or "POSIX".
    static Locale current();
    // The text current() reads, as it stands in the environment; empty when none is set.
    static std::string_view deviceSetting();

    const std::string& identifier() const { return identifier_; }
    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

    // Index 0 is Sunday.
    const std::array<std::string, 7>& weekdaySymbols() const;
    const std::array<std::string, 7>& shortWeekdaySymbols() const;
    const std::array<std::string, 7>& veryShortWeekdaySymbols() const;
    // Index 0 is January.
    const std::array<std::string, 12>& monthSymbols() const;
    const std::array<std::string, 12>& shortMonthSymbols() const;
    const std::string& amSymbol() const;
    const std::string& pmSymbol() const;

private:
    struct Symbols;
    const Symbols& symbols() const;

    std::string identifier_;
    bool chinese_ = false;
};

} // namespace fnd
