#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fnd {

namespace {

constexpr const char* kDateKey = "$date";
// Deeper JSON than this is refused before parsing: writing and destroying values recurse.
constexpr int kMaxJsonDepth = 512;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

bool valueIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

long long leadingInteger(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulate towards the sign so that the most negative value is reachable; clamp on overflow.
    constexpr long long maxValue = std::numeric_limits<long long>::max();
    constexpr long long minValue = std::numeric_limits<long long>::min();
    long long result = 0;
    for (char c : text) {
        if (!valueIsDigit(c))
            break;
        int digit = c - '0';
        if (negative) {
            if (result < (minValue + digit) / 10)
                return minValue;
            result = result * 10 - digit;
        } else {
            if (result > (maxValue - digit) / 10)
                return maxValue;
            result = result * 10 + digit;
        }
    }
    return result;
}

double leadingDouble(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only a decimal number is read: no "inf", "nan" or hexadecimal forms.
    bool startsNumber = !text.empty()
        && (valueIsDigit(text.front()) || (text.front() == '.' && text.size() > 1 && valueIsDigit(text[1])));
    if (!startsNumber)
        return 0;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (error != std::errc())
        return 0;
    (void)end;
    return negative ? -value : value;
}

long long clampToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

std::string shortestDecimal(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Nesting depth of JSON text, ignoring brackets inside strings; stops counting past the limit.
bool nestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

long long intValue(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::number_integer:
        return value.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        constexpr auto maxValue = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
        return number > maxValue ? std::numeric_limits<long long>::max() : static_cast<long long>(number);
    }
    case Value::value_t::number_float:
        return clampToInteger(value.get<double>());
    case Value::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Value::value_t::string:
        return leadingInteger(value.get_ref<const std::string&>());
    default:
        return 0;
    }
}

double doubleValue(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
        return value.get<double>();
    case Value::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Value::value_t::string:
        return leadingDouble(value.get_ref<const std::string&>());
    default:
        return 0;
    }
}

std::string stringValue(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::string:
        return value.get<std::string>();
    case Value::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case Value::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Value::value_t::number_float:
        return shortestDecimal(value.get<double>());
    case Value::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    default:
        return {};
    }
}

bool boolValue(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::boolean:
        return value.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
        return value.get<double>() != 0;
    case Value::value_t::string: {
        std::string_view text = skipBlanks(value.get_ref<const std::string&>());
        if (!text.empty()) {
            char first = text.front();
            if (first == 'Y' || first == 'y' || first == 'T' || first == 't')
                return true;
        }
        return leadingInteger(text) != 0;
    }
    default:
        return false;
    }
}

const Value* member(const Value& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

Value makeData(Bytes bytes)
{
    return Value::binary(std::move(bytes));
}

bool isData(const Value& value)
{
    return value.is_binary();
}

Bytes dataBytes(const Value& value)
{
    if (!value.is_binary())
        return {};
    const auto& binary = value.get_binary();
    return Bytes(binary.begin(), binary.end());
}

Value makeDate(double secondsSince1970)
{
    Value date = Value::object();
    date[kDateKey] = secondsSince1970;
    return date;
}

bool isDate(const Value& value)
{
    if (!value.is_object() || value.size() != 1)
        return false;
    auto it = value.find(kDateKey);
    return it != value.end() && it->is_number();
}

double dateSeconds(const Value& value)
{
    return isDate(value) ? value.find(kDateKey)->get<double>() : 0;
}

std::optional<Value> parseJson(std::string_view text)
{
    if (!nestingWithin(text, kMaxJsonDepth))
        return std::nullopt;
    Value parsed = Value::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string jsonText(const Value& value, bool pretty)
{
    return value.dump(pretty ? 4 : -1, ' ', false, Value::error_handler_t::replace);
}

} // namespace fnd
