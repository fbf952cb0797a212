/*
 * Compiles a date pattern into a list of fields, then walks that list to write a Date as text or
 * to read text back. For writing, the calendar splits the date into wall-clock parts and each
 * field appends its own. For reading, the fields consume the text from left to right into raw
 * values, which are range-checked only once the whole text has matched, and the same calendar then
 * builds the Date. Both directions read the fields, calendar and locale without changing them,
 * while the per-thread store behind shared() spares repeated compiling.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <system_error>

namespace fnd {

namespace {

// A letter added here also needs a case in stringFromDate and dateFromString; without one it would
// write nothing and consume nothing.
constexpr std::string_view patternLetters = "yMdHhmsaE";

// Three or more M are a month name, so "MMM" is not numeric while "MM" is. dateFromString also
// asks this of the following field, to tell whether two numbers touch.
bool isNumeric(char letter, int count)
{
    return letter == 'y' || (letter == 'M' && count <= 2) || letter == 'd' || letter == 'H' || letter == 'h'
        || letter == 'm' || letter == 's';
}

// Pads with zeros up to `width` but does not cut: 7 at width 2 gives "07", 2024 at width 1 gives
// "2024". The sign is not counted in the width.
void appendNumber(std::string& out, long long value, int width)
{
    const bool negative = value < 0;
    // Negated as unsigned, because negating the lowest long long would overflow.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Twenty digits hold the largest 64-bit value; to_chars adds no terminator, so the end pointer
    // marks the length.
    char digits[20];
    char* end = std::to_chars(digits, std::end(digits), magnitude).ptr;
    if (negative)
        out += '-';
    const auto length = static_cast<int>(end - digits);
    if (length < width)
        out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only. Bytes of other UTF-8 characters pass unchanged, so accented letters
// must match in case.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // An empty symbol must not match, or it would be accepted before any text without consuming a
    // character.
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(prefix[i]))
            return false;
    }
    return true;
}

// The index of the longest symbol in any of `tables` that starts `text`, and its length.
template<std::size_t N>
std::optional<std::pair<int, std::size_t>> matchSymbol(std::string_view text,
                                                       std::initializer_list<const std::array<std::string, N>*> tables)
{
    std::optional<std::pair<int, std::size_t>> best;
    for (const auto* table : tables) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::string& symbol = (*table)[i];
            // The longest symbol wins, so "June" is not taken as "Jun" with an "e" left over. On
            // equal lengths the earlier one stays. The index is the position within a table, so
            // the tables passed together must list their symbols in the same order.
            if (startsWithIgnoringCase(text, symbol) && (!best || symbol.size() > best->second))
                best = std::pair { static_cast<int>(i), symbol.size() };
        }
    }
    return best;
}

// Raw values as read, before the range checks. An empty optional means the pattern had no such
// field, which is what lets dateFromString fall back to a default.
struct ParsedFields {
    std::optional<long long> year;
    bool twoDigitYear = false;
    std::optional<long long> month, day, hour24, hour12, minute, second;
    std::optional<bool> pm;
    std::optional<int> weekday; // 1 Sunday to 7 Saturday
};

} // namespace

DateFormatter::DateFormatter()
    : calendar_(TimeZone::local())
    , locale_(Locale::current())
{
}

DateFormatter::DateFormatter(std::string_view format)
    : DateFormatter()
{
    setDateFormat(format);
}

const DateFormatter& DateFormatter::shared(std::string_view format)
{
    struct Kept {
        std::string format;
        std::string lang;
        DateFormatter formatter;
    };
    // Few patterns are in use; a short list beats a map. Entries are never removed, so a
    // reference handed out stays valid; a change of locale adds an entry. The device's locale is
    // keyed by the setting Locale::current() reads, as building it per call costs more than the
    // reading it serves. The local time zone needs no key: it is read at each conversion.
    thread_local std::vector<std::unique_ptr<Kept>> kept;
    const std::string_view lang = Locale::deviceSetting();
    for (const auto& entry : kept) {
        if (entry->format == format && entry->lang == lang)
            return entry->formatter;
    }
    // Each entry is allocated on its own, so when the vector grows only the pointers move and
    // references to the formatters hold.
    kept.push_back(std::make_unique<Kept>(Kept { std::string(format), std::string(lang), DateFormatter(format) }));
    return kept.back()->formatter;
}

void DateFormatter::setDateFormat(std::string_view format)
{
    format_ = std::string(format);
    fields_ = compile(format);
}

// "yyyy-MM-dd" becomes five fields: y with count 4, "-", M with count 2, "-", d with count 2.
std::vector<DateFormatter::Field> DateFormatter::compile(std::string_view format)
{
    std::vector<Field> fields;
    auto appendLiteral = [&fields](std::string_view text) {
        // Neighbouring literal pieces join into one field, with letter 0 as its mark.
        if (fields.empty() || fields.back().letter != 0)
            fields.push_back(Field {});
        fields.back().literal += text;
    };
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'') {
            if (i + 1 < format.size() && format[i + 1] == '\'') {
                appendLiteral("'");
                i += 2;
                continue;
            }
            // Quoted text runs to the next lone quote; "''" inside it is a quote.
            std::string quoted;
            ++i;
            // Without a closing quote, the rest of the pattern is taken as literal text.
            while (i < format.size()) {
                if (format[i] == '\'') {
                    if (i + 1 < format.size() && format[i + 1] == '\'') {
                        quoted += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += format[i++];
            }
            appendLiteral(quoted);
            continue;
        }
        if (patternLetters.find(c) != std::string_view::npos) {
            std::size_t end = i;
            // A run of one letter is a single field; its length later picks the digit width or the
            // form of the name.
            while (end < format.size() && format[end] == c)
                ++end;
            fields.push_back(Field { c, static_cast<int>(end - i), {} });
            i = end;
            continue;
        }
        appendLiteral(format.substr(i, 1));
        ++i;
    }
    return fields;
}

std::string DateFormatter::stringFromDate(Date date) const
{
    DateComponents parts = calendar_.components(date);
    std::string out;
    out.reserve(format_.size() + 16);
    for (const Field& field : fields_) {
        switch (field.letter) {
        case 0:
            out += field.literal;
            break;
        case 'y':
            // "yy" keeps the last two digits, so 2005 gives "05"; adding 100 keeps the remainder
            // from being negative.
            if (field.count == 2)
                appendNumber(out, ((parts.year % 100) + 100) % 100, 2);
            else
                appendNumber(out, parts.year, field.count);
            break;
        case 'M':
            // Months count from 1 and the symbol tables from 0, hence the subtraction.
            if (field.count >= 4)
                out += locale_.monthSymbols()[static_cast<std::size_t>(parts.month - 1)];
            else if (field.count == 3)
                out += locale_.shortMonthSymbols()[static_cast<std::size_t>(parts.month - 1)];
            else
                appendNumber(out, parts.month, field.count);
            break;
        case 'd':
            appendNumber(out, parts.day, field.count);
            break;
        case 'H':
            appendNumber(out, parts.hour, field.count);
            break;
        case 'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            appendNumber(out, parts.hour % 12 == 0 ? 12 : parts.hour % 12, field.count);
            break;
        case 'm':
            appendNumber(out, parts.minute, field.count);
            break;
        case 's':
            appendNumber(out, parts.second, field.count);
            break;
        case 'a':
            out += parts.hour < 12 ? locale_.amSymbol() : locale_.pmSymbol();
            break;
        case 'E': {
            auto index = static_cast<std::size_t>(parts.weekday - 1);
            // Counts other than 4 and 5 give the short name.
            if (field.count == 4)
                out += locale_.weekdaySymbols()[index];
            else if (field.count == 5)
                out += locale_.veryShortWeekdaySymbols()[index];
            else
                out += locale_.shortWeekdaySymbols()[index];
            break;
        }
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const
{
    ParsedFields parsed;
    std::size_t pos = 0;
    for (std::size_t index = 0; index < fields_.size(); ++index) {
        const Field& field = fields_[index];
        std::string_view rest = text.substr(pos);
        if (field.letter == 0) {
            // Literal text must match exactly, including case and spaces, unlike month and weekday
            // names.
            if (!rest.starts_with(field.literal))
                return std::nullopt;
            pos += field.literal.size();
            continue;
        }
        if (isNumeric(field.letter, field.count)) {
            // A number directly followed by another number ("yyyyMMdd") takes exactly its
            // pattern's digit count; otherwise it takes every digit there is.
            bool abutting = index + 1 < fields_.size() && fields_[index + 1].letter != 0
                && isNumeric(fields_[index + 1].letter, fields_[index + 1].count);
            std::size_t length = 0;
            // A field wider than nine digits writes leading zeros, which it must read back.
            std::size_t limit = abutting ? static_cast<std::size_t>(field.count) : std::max<std::size_t>(9, field.count);
            while (length < rest.size() && length < limit && isDigit(rest[length]))
                ++length;
            // With "yyyyMMdd", "20240315" reads as 2024, 03 and 15; the day is followed by no
            // number, so it is not held to two digits. "202" is refused because the year is a
            // digit short.
            if (length == 0 || (abutting && length != limit))
                return std::nullopt;
            // As strtoll reads it: a number past the largest long long is the largest.
            long long value = 0;
            if (std::from_chars(rest.data(), rest.data() + length, value).ec == std::errc::result_out_of_range)
                value = LLONG_MAX;
            pos += length;
            switch (field.letter) {
            case 'y':
                parsed.year = value;
                // Only exactly two digits are moved into a century: under "yy", "99" is adjusted
                // but "1999" stands as written.
                parsed.twoDigitYear = field.count == 2 && length == 2;
                break;
            case 'M': parsed.month = value; break;
            case 'd': parsed.day = value; break;
            case 'H': parsed.hour24 = value; break;
            case 'h': parsed.hour12 = value; break;
            case 'm': parsed.minute = value; break;
            case 's': parsed.second = value; break;
            }
            continue;
        }
        if (field.letter == 'M') {
            // Full and short names are both accepted whatever the count, so "MMM" also reads
            // "March".
            auto match = matchSymbol<12>(rest, { &locale_.monthSymbols(), &locale_.shortMonthSymbols() });
            if (!match)
                return std::nullopt;
            parsed.month = match->first + 1;
            pos += match->second;
        } else if (field.letter == 'a') {
            // The marker may come before the hour in a pattern, so it is only noted here and
            // applied after the whole text is read.
            if (startsWithIgnoringCase(rest, locale_.amSymbol())) {
                parsed.pm = false;
                pos += locale_.amSymbol().size();
            } else if (startsWithIgnoringCase(rest, locale_.pmSymbol())) {
                parsed.pm = true;
                pos += locale_.pmSymbol().size();
            } else {
                return std::nullopt;
            }
        } else if (field.letter == 'E') {
            auto match = field.count == 5
                ? matchSymbol<7>(rest, { &locale_.veryShortWeekdaySymbols() })
                : matchSymbol<7>(rest, { &locale_.weekdaySymbols(), &locale_.shortWeekdaySymbols() });
            if (!match)
                return std::nullopt;
            // A narrow name ("T") does not tell the day, so only words are checked.
            if (field.count != 5)
                parsed.weekday = match->first + 1;
            pos += match->second;
        }
    }
    // Text left over after the last field makes the whole reading fail.
    if (pos != text.size())
        return std::nullopt;

    DateComponents parts;
    if (parsed.year) {
        parts.year = static_cast<int>(*parsed.year);
        if (parsed.twoDigitYear) {
            // Two digits name the year within 80 years before and 20 after this one.
            int thisYear = calendar_.components(Date::now()).year;
            // If this year is 2024, "44" becomes 2044 and stays, while "45" becomes 2045, more
            // than 20 years ahead, and falls back to 1945. Late in a century the other branch
            // acts: in 2085, "05" gives 2005 and moves up to 2105.
            parts.year += thisYear - thisYear % 100;
            if (parts.year > thisYear + 20)
                parts.year -= 100;
            else if (parts.year <= thisYear - 80)
                parts.year += 100;
        }
        // The calendar's years: one beyond them could not be written back.
        if (parts.year < 1 || parts.year > 9999)
            return std::nullopt;
    }
    if (parsed.month && (*parsed.month < 1 || *parsed.month > 12))
        return std::nullopt;
    parts.month = static_cast<int>(parsed.month.value_or(1));
    // The month is checked first because the day limit depends on it and on the year. Without a
    // year in the pattern the limit is that of 1970, so 29 February is refused.
    if (parsed.day && (*parsed.day < 1 || *parsed.day > Calendar::daysInMonth(parts.year, parts.month)))
        return std::nullopt;
    parts.day = static_cast<int>(parsed.day.value_or(1));
    // A 24-hour field wins over a 12-hour one, and the half-day marker is then ignored. Only the
    // upper bound is tested, as digits alone cannot give a negative number.
    if (parsed.hour24) {
        if (*parsed.hour24 > 23)
            return std::nullopt;
        parts.hour = static_cast<int>(*parsed.hour24);
    } else if (parsed.hour12) {
        if (*parsed.hour12 < 1 || *parsed.hour12 > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 am is hour 0, 12 pm is 12
        // and 1 pm is 13. Without a marker the hour counts as morning.
        parts.hour = static_cast<int>(*parsed.hour12 % 12) + (parsed.pm.value_or(false) ? 12 : 0);
    } else if (parsed.pm.value_or(false)) {
        // A pm marker with no hour field means noon.
        parts.hour = 12;
    }
    // An empty optional compares less than any number, so a missing field passes.
    if (parsed.minute > 59 || parsed.second > 59)
        return std::nullopt;
    parts.minute = static_cast<int>(parsed.minute.value_or(0));
    parts.second = static_cast<int>(parsed.second.value_or(0));

    Date date = calendar_.dateFromComponents(parts);
    // Checked only when the pattern gives part of a date. Otherwise the day is the default 1
    // January 1970, a Thursday, and any other weekday name would be refused.
    if (parsed.weekday && (parsed.year || parsed.month || parsed.day) && calendar_.weekday(date) != *parsed.weekday)
        return std::nullopt;
    return date;
}

} // namespace fnd
