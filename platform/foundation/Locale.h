#pragma once

#include <array>
#include <string>

namespace fnd {

// A language and region ("zh_CN", "en_US") with the date symbols it writes. Chinese
// identifiers ("zh", "zh_*") get Chinese symbols; every other one gets English symbols.
class Locale {
public:
    explicit Locale(std::string identifier);
    // From LANG ("en_US.UTF-8" gives "en_US"); "zh_CN" when LANG is unset, "C" or "POSIX".
    static Locale current();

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
