#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Bytes that need a closer look: controls, the quote, the backslash and the non-ASCII.
constexpr auto kSpecialBytes = [] {
    std::array<bool, 256> special {};
    for (int c = 0; c < 256; ++c)
        special[static_cast<std::size_t>(c)] = c < 0x20 || c >= 0x80 || c == '"' || c == '\\';
    return special;
}();

// The rest of `text` from `i`, where a special byte may stand: true when it is all
// well-formed UTF-8 (the library replaces anything else) with nothing to escape.
[[gnu::noinline]] bool restIsWrittenAsItStands(std::string_view text, std::size_t i)
{
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kSpecialBytes[c]) {
            ++i;
            continue;
        }
        if (c < 0x80)
            return false;
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80; // overlong
            high = c == 0xED ? 0x9F : 0xBF; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80; // overlong
            high = c == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// True when the library writes `text` as it stands between quotes. Plain ASCII, what requests
// are mostly made of, is passed over here, sixteen bytes at a time where the processor allows.
inline bool isWrittenAsItStands(std::string_view text)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if (text.size() >= 16) {
        // As signed bytes, everything from 0x80 up is below 0x20 too: one comparison finds both.
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        for (; i + 16 <= text.size(); i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i special = _mm_or_si128(_mm_cmplt_epi8(block, space),
                                                 _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
            if (_mm_movemask_epi8(special) != 0)
                return restIsWrittenAsItStands(text, i);
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (kSpecialBytes[static_cast<unsigned char>(text[i])])
            return restIsWrittenAsItStands(text, i);
    }
    return true;
}

// The library's writer, byte for byte, with a fast path for what requests are made of: texts
// that need no escaping are copied whole instead of decoded a byte at a time. Anything else
// (texts to escape or to mend, numbers with fractions, data) is written by the library.
class JsonWriter {
public:
    explicit JsonWriter(bool pretty)
        : pretty_(pretty)
    {
        out_.reserve(512);
    }

    std::string take() { return std::move(out_); }

    void write(const Value& value, int depth)
    {
        switch (value.type()) {
        case Value::value_t::object:
            writeObject(value, depth);
            break;
        case Value::value_t::array:
            writeArray(value, depth);
            break;
        case Value::value_t::string:
            writeString(value.get_ref<const std::string&>(), &value);
            break;
        case Value::value_t::boolean:
            value.get<bool>() ? put("true", 4) : put("false", 5);
            break;
        case Value::value_t::null:
            put("null", 4);
            break;
        case Value::value_t::number_integer:
            writeInteger(value.get<std::int64_t>());
            break;
        case Value::value_t::number_unsigned:
            writeInteger(value.get<std::uint64_t>());
            break;
        default:
            writeByLibrary(value, depth);
            break;
        }
    }

private:
    static std::string libraryText(const Value& value, bool pretty)
    {
        return value.dump(pretty ? 4 : -1, ' ', false, Value::error_handler_t::replace);
    }

    // Appended, never resized: the text grows by the library's doubling without the zero-fill
    // that resizing ahead would cost on every step.
    void put(const char* bytes, std::size_t count) { out_.append(bytes, count); }
    void put(char c) { out_.push_back(c); }

    void writeString(const std::string& text, const Value* asValue)
    {
        if (isWrittenAsItStands(text)) {
            put('"');
            put(text.data(), text.size());
            put('"');
        } else {
            auto written = libraryText(asValue ? *asValue : Value(text), false);
            put(written.data(), written.size());
        }
    }

    template<typename Integer>
    void writeInteger(Integer number)
    {
        char digits[24];
        put(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
    }

    // The library indents nested lines from its own depth; ours is added after each break.
    void writeByLibrary(const Value& value, int depth)
    {
        const std::string text = libraryText(value, pretty_);
        if (!pretty_ || depth == 0) {
            put(text.data(), text.size());
            return;
        }
        for (char c : text) {
            if (c == '\n')
                breakLine(depth);
            else
                put(c);
        }
    }

    // In pretty text, a line break and the indent of `depth`.
    void breakLine(int depth)
    {
        if (!pretty_)
            return;
        put('\n');
        out_.append(static_cast<std::size_t>(depth) * 4, ' ');
    }

    // "{}" or "[]" when empty; else each member on its own line in pretty text.
    template<typename Members, typename WriteMember>
    void writeContainer(char open, char close, const Members& members, int depth, WriteMember writeMember)
    {
        put(open);
        if (members.empty()) {
            put(close);
            return;
        }
        bool first = true;
        for (const auto& member : members) {
            if (!first)
                put(',');
            first = false;
            breakLine(depth + 1);
            writeMember(member);
        }
        breakLine(depth);
        put(close);
    }

    void writeObject(const Value& value, int depth)
    {
        writeContainer('{', '}', value.get_ref<const Value::object_t&>(), depth, [this, depth](const auto& member) {
            writeString(member.first, nullptr);
            pretty_ ? put(": ", 2) : put(':');
            write(member.second, depth + 1);
        });
    }

    void writeArray(const Value& value, int depth)
    {
        writeContainer('[', ']', value.get_ref<const Value::array_t&>(), depth,
                       [this, depth](const Value& element) { write(element, depth + 1); });
    }

    bool pretty_;
    std::string out_;
};

} // namespace

std::string jsonText(const Value& value, bool pretty)
{
    JsonWriter writer(pretty);
    writer.write(value, 0);
    return writer.take();
}

} // namespace fnd
