// Dates in replies and on disk read by a pattern. The input is a pattern, a NUL and a text: the
// text read by the pattern; a date read, written by the same pattern, reads back the same (but
// for a two-digit year); and the pattern writes a date taken from the text's first bytes.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <cstring>

namespace {

// A two-digit year names a year near now, so a date of another century does not read back.
bool hasTwoDigitYear(std::string_view pattern)
{
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == pattern[i])
            ++run;
        if (!quoted && pattern[i] == 'y' && run == 2)
            return true;
        i += run;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto [pattern, text] = fuzzing::splitAtNul(fuzzing::text(data, size));
    fnd::DateFormatter formatter(pattern);
    formatter.setTimeZone(fnd::TimeZone::utc());
    auto date = formatter.dateFromString(text);
    if (date && !hasTwoDigitYear(pattern)) {
        auto written = formatter.stringFromDate(*date);
        auto again = formatter.dateFromString(written);
        fuzzing::require(again.has_value(), "a date written by its pattern reads");
        fuzzing::require(again->secondsSince1970 == date->secondsSince1970, "a date written and read is the same");
    }
    if (text.size() >= sizeof(double)) {
        double seconds = 0;
        std::memcpy(&seconds, text.data(), sizeof seconds);
        (void)formatter.stringFromDate(fnd::Date::fromSeconds(seconds));
    }
    return 0;
}
