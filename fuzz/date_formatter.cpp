// Dates in replies and on disk read by a pattern. The input is a pattern, a NUL and a text: the
// text read by the pattern; a date read, written by the same pattern, reads back the same (where
// the pattern can read all it writes); and the pattern writes a date taken from the text's first
// bytes.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

bool isNumberField(char letter, std::size_t count)
{
    return std::string_view("ydHhms").find(letter) != std::string_view::npos || (letter == 'M' && count <= 2);
}

// Whether every date the pattern writes reads back. A two-digit year names a year near now, so
// a date of another century does not; a number directly followed by another reads exactly its
// count of digits, so one that may be written wider (a year of one digit's count, "yMMdd") does
// not either, nor a number followed by a digit of text.
bool readsBackWhatItWrites(std::string_view pattern)
{
    struct Token {
        char letter; // 0 for text
        std::size_t count;
        char first;
    };
    std::vector<Token> tokens;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '\'') {
            quoted = !quoted;
            tokens.push_back({0, 1, '\''});
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == pattern[i])
            ++run;
        const bool field = !quoted && std::string_view("yMdHhmsaE").find(pattern[i]) != std::string_view::npos;
        tokens.push_back({field ? pattern[i] : '\0', run, pattern[i]});
        i += run;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& [letter, count, first] = tokens[i];
        if (letter == 'y' && count == 2)
            return false;
        if (letter == 0 || !isNumberField(letter, count))
            continue;
        const bool abutting = i + 1 < tokens.size() && isNumberField(tokens[i + 1].letter, tokens[i + 1].count);
        if (abutting && count < (letter == 'y' ? 4u : 2u))
            return false;
        // A number that is not abutting reads every digit there is, a digit of text after it too.
        std::size_t next = i + 1;
        while (next < tokens.size() && tokens[next].letter == 0 && tokens[next].first == '\'')
            ++next;
        if (next < tokens.size() && tokens[next].letter == 0 && tokens[next].first >= '0' && tokens[next].first <= '9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto [pattern, text] = fuzzing::splitAtNul(fuzzing::text(data, size));
    fnd::DateFormatter formatter(pattern);
    formatter.setTimeZone(fnd::TimeZone::utc());
    auto date = formatter.dateFromString(text);
    if (date && readsBackWhatItWrites(pattern)) {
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
