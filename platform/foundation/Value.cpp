#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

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

namespace {

// Bytes that need a closer look: controls, the quote, the backslash and the non-ASCII.
constexpr auto kSpecialBytes = [] {
    std::array<bool, 256> special {};
    for (int c = 0; c < 256; ++c)
        special[static_cast<std::size_t>(c)] = c < 0x20 || c >= 0x80 || c == '"' || c == '\\';
    return special;
}();

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the well-formed UTF-8 sequence that starts at `p` (a byte from 0x80 up), or 0.
// The same sequences the library accepts in a text.
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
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
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    }
    return length;
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Reads JSON straight into values, for replies above all: a text is copied out of the input
// whole where it has no escapes, and the members of an object are collected first and moved
// into it once (an object that grows copies its members, whose keys are const). Whatever it
// does not take on itself or finds wrong (a byte order mark, a number out of range, any fault)
// goes to the library, whose reading stands; so both accept and refuse the same texts, and
// give the same values.
class JsonReader {
public:
    enum class Result { Read, TooDeep, ForTheLibrary };

    explicit JsonReader(std::string_view text)
        : p_(text.data())
        , end_(text.data() + text.size())
    {
    }

    Result read(Value& out)
    {
        skipBlanks();
        const bool read = readValue(out, 0);
        // What a failed reading left behind.
        members_.clear();
        elements_.clear();
        if (!read)
            return tooDeep_ ? Result::TooDeep : Result::ForTheLibrary;
        skipBlanks();
        return p_ == end_ ? Result::Read : Result::ForTheLibrary;
    }

private:
    void skipBlanks()
    {
        while (p_ != end_ && isJsonBlank(*p_))
            ++p_;
    }

    bool readValue(Value& out, int depth)
    {
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '{':
            return readObject(out, depth + 1);
        case '[':
            return readArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!readString(text))
                return false;
            out = Value(std::move(text));
            return true;
        }
        case 't':
            return readWord("true", Value(true), out);
        case 'f':
            return readWord("false", Value(false), out);
        case 'n':
            return readWord("null", Value(nullptr), out);
        default:
            return readNumber(out);
        }
    }

    bool readWord(std::string_view word, Value value, Value& out)
    {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        out = std::move(value);
        return true;
    }

    bool enter(int depth)
    {
        if (depth > kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        ++p_;
        skipBlanks();
        return true;
    }

    // After a member or an element: true with `closed` set at the closing bracket, true at a
    // comma (and the blanks after it), false at anything else.
    bool next(char close, bool& closed)
    {
        skipBlanks();
        if (p_ == end_)
            return false;
        if (*p_ == close) {
            ++p_;
            closed = true;
            return true;
        }
        if (*p_ != ',')
            return false;
        ++p_;
        skipBlanks();
        return true;
    }

    bool readObject(Value& out, int depth)
    {
        if (!enter(depth))
            return false;
        const std::size_t first = members_.size();
        bool closed = p_ != end_ && *p_ == '}';
        if (closed)
            ++p_;
        while (!closed) {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !readString(key))
                return false;
            skipBlanks();
            if (p_ == end_ || *p_ != ':')
                return false;
            ++p_;
            skipBlanks();
            Value member;
            if (!readValue(member, depth))
                return false;
            members_.emplace_back(std::move(key), std::move(member));
            if (!next('}', closed))
                return false;
        }
        out = Value::object();
        auto& object = out.get_ref<Value::object_t&>();
        const auto begin = members_.begin() + static_cast<std::ptrdiff_t>(first);
        object.reserve(members_.size() - first);
        if (hasRepeatedKey(first)) {
            // The library's way: the first place, the last value.
            for (auto it = begin; it != members_.end(); ++it)
                object[it->first] = std::move(it->second);
        } else {
            for (auto it = begin; it != members_.end(); ++it)
                object.emplace_back(std::move(it->first), std::move(it->second));
        }
        members_.erase(begin, members_.end());
        return true;
    }

    bool hasRepeatedKey(std::size_t first) const
    {
        const std::size_t count = members_.size() - first;
        if (count < 2)
            return false;
        if (count <= 16) {
            for (std::size_t i = first + 1; i < members_.size(); ++i) {
                for (std::size_t j = first; j < i; ++j) {
                    if (members_[i].first == members_[j].first)
                        return true;
                }
            }
            return false;
        }
        std::vector<std::string_view> keys;
        keys.reserve(count);
        for (std::size_t i = first; i < members_.size(); ++i)
            keys.emplace_back(members_[i].first);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    }

    bool readArray(Value& out, int depth)
    {
        if (!enter(depth))
            return false;
        const std::size_t first = elements_.size();
        bool closed = p_ != end_ && *p_ == ']';
        if (closed)
            ++p_;
        while (!closed) {
            Value element;
            if (!readValue(element, depth))
                return false;
            elements_.push_back(std::move(element));
            if (!next(']', closed))
                return false;
        }
        out = Value::array();
        const auto begin = elements_.begin() + static_cast<std::ptrdiff_t>(first);
        out.get_ref<Value::array_t&>().assign(std::make_move_iterator(begin), std::make_move_iterator(elements_.end()));
        elements_.erase(begin, elements_.end());
        return true;
    }

    // From the opening quote; `out` is the text without its quotes and escapes.
    bool readString(std::string& out)
    {
        const char* start = ++p_;
        for (;;) {
            const char* plain = p_;
            const bool nonAscii = skipPlainBytes();
            if (nonAscii && !isUtf8(plain, p_))
                return false;
            if (p_ == end_)
                return false;
            const char c = *p_;
            if (c == '"') {
                out.append(start, p_);
                ++p_;
                return true;
            }
            if (c != '\\')
                return false; // a control character
            out.append(start, p_);
            if (!readEscape(out))
                return false;
            start = p_;
        }
    }

    static bool isUtf8(const char* begin, const char* end)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(begin);
        const auto* last = reinterpret_cast<const unsigned char*>(end);
        while (p != last) {
            if (*p < 0x80) {
                ++p;
                continue;
            }
            const std::size_t length = utf8SequenceLength(p, last);
            if (length == 0)
                return false;
            p += length;
        }
        return true;
    }

    // Up to the next quote, backslash or control byte; true when a byte from 0x80 up was passed.
    bool skipPlainBytes()
    {
        unsigned high = 0;
#if defined(__SSE2__)
        const __m128i lastControl = _mm_set1_epi8(0x1F);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end_ - p_ >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, lastControl), block);
            const __m128i special = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
            const auto highBits = static_cast<unsigned>(_mm_movemask_epi8(block));
            if (mask != 0) {
                const unsigned before = mask & (0u - mask);
                high |= highBits & (before - 1);
                p_ += __builtin_ctz(mask);
                return high != 0;
            }
            high |= highBits;
            p_ += 16;
        }
#endif
        for (; p_ != end_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c == '"' || c == '\\')
                break;
            high |= c & 0x80;
        }
        return high != 0;
    }

    bool readHex(std::uint32_t& unit)
    {
        if (end_ - p_ < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // From the backslash.
    bool readEscape(std::string& out)
    {
        ++p_;
        if (p_ == end_)
            return false;
        const char c = *p_++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t unit = 0;
        if (!readHex(unit))
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false; // a low surrogate alone
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                return false;
            p_ += 2;
            if (!readHex(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, unit);
        return true;
    }

    static bool isDigit(const char* p, const char* end) { return p != end && *p >= '0' && *p <= '9'; }

    bool readNumber(Value& out)
    {
        const char* start = p_;
        const char* p = p_;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (!isDigit(p, end_))
            return false;
        if (*p == '0')
            ++p;
        else
            while (isDigit(p, end_))
                ++p;
        bool integer = true;
        if (p != end_ && *p == '.') {
            integer = false;
            if (!isDigit(++p, end_))
                return false;
            while (isDigit(p, end_))
                ++p;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-'))
                ++p;
            if (!isDigit(p, end_))
                return false;
            while (isDigit(p, end_))
                ++p;
        }
        p_ = p;
        // As the library reads them: a negative integer signed, another unsigned, one out of
        // range and any other number a double.
        if (integer && negative) {
            std::int64_t number = 0;
            if (std::from_chars(start, p, number).ec == std::errc()) {
                out = Value(number);
                return true;
            }
        } else if (integer) {
            std::uint64_t number = 0;
            if (std::from_chars(start, p, number).ec == std::errc()) {
                out = Value(number);
                return true;
            }
        }
        double number = 0;
        // Out of range (too large, or so small it would lose digits) goes to the library.
        if (std::from_chars(start, p, number).ec != std::errc() || !std::isfinite(number))
            return false;
        out = Value(number);
        return true;
    }

    const char* p_;
    const char* end_;
    bool tooDeep_ = false;
    // Kept per thread between readings, so that their room is made once.
    static thread_local std::vector<std::pair<std::string, Value>> members_;
    static thread_local std::vector<Value> elements_;
};

thread_local std::vector<std::pair<std::string, Value>> JsonReader::members_;
thread_local std::vector<Value> JsonReader::elements_;

} // namespace

std::optional<Value> parseJson(std::string_view text)
{
    std::optional<Value> parsed(std::in_place);
    switch (JsonReader(text).read(*parsed)) {
    case JsonReader::Result::Read:
        return parsed;
    case JsonReader::Result::TooDeep:
        return std::nullopt;
    case JsonReader::Result::ForTheLibrary:
        break;
    }
    if (!nestingWithin(text, kMaxJsonDepth))
        return std::nullopt;
    *parsed = Value::parse(text.begin(), text.end(), nullptr, false);
    if (parsed->is_discarded())
        return std::nullopt;
    return parsed;
}

namespace {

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
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t length = utf8SequenceLength(bytes + i, bytes + text.size());
        if (length == 0)
            return false;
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

Bytes cborBytes(const Value& value)
{
    return Value::to_cbor(value);
}

namespace {

// What a block of `bytes` takes of the heap: glibc adds a word and rounds to 16, 32 at least.
constexpr std::size_t cborBlock(std::size_t bytes)
{
    return std::max<std::size_t>(32, (bytes + 8 + 15) & ~std::size_t{15});
}

// CBOR (RFC 8949) read straight into a value, for CBOR from another process: outside input. What
// each part costs is counted before it is made, so that a stated length or count is never taken
// on trust, and a map's members are appended without the library's look-up of each key (which
// takes as long as the map: a map of many keys would take their square).
class CborReader {
public:
    CborReader(std::span<const std::uint8_t> bytes, const CborBounds& bounds)
        : at_(bytes.data())
        , end_(bytes.data() + bytes.size())
        , items_(bounds.items)
        , memory_(bounds.decodedBytes)
        , depth_(bounds.depth)
    {
    }

    bool readWhole(Value& into) { return charge(kSlotBytes) && read(into, 0) && at_ == end_; }

private:
    // The memory a value read takes, as the library lays it out (libstdc++, 64 bits) and as
    // glibc hands out blocks (cborBlock): a value's slot in its array, a map's member (its key's
    // string beside the value), and the blocks that each container, text and data has of its
    // own. Text of up to kInlineText bytes lives inside its string.
    static constexpr auto block = cborBlock;
    static constexpr std::size_t kSlotBytes = sizeof(Value);
    static constexpr std::size_t kMemberBytes = sizeof(Value::object_t::value_type);
    static constexpr std::size_t kArrayBytes = block(sizeof(Value::array_t));
    static constexpr std::size_t kObjectBytes = block(sizeof(Value::object_t));
    static constexpr std::size_t kInlineText = 15;
    // What a block of elements takes on top of the elements.
    static constexpr std::size_t kStorageBytes = 16;

    static std::size_t keyCost(std::size_t length) { return length > kInlineText ? block(length + 1) : 0; }
    static std::size_t textCost(std::size_t length) { return block(sizeof(Value::string_t)) + keyCost(length); }
    static std::size_t dataCost(std::size_t length) { return block(sizeof(Value::binary_t)) + (length > 0 ? block(length) : 0); }

    enum Major : std::uint8_t { kUnsigned, kNegative, kData, kText, kArray, kMap, kTag, kSimple };
    static constexpr std::uint8_t kBreak = 0xff;

    struct Head {
        std::uint8_t major = 0;
        std::uint8_t info = 0;
        std::uint64_t argument = 0;
        bool indefinite = false;
    };

    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

    bool head(Head& out)
    {
        if (at_ == end_)
            return false;
        const std::uint8_t initial = *at_++;
        out.major = initial >> 5;
        out.info = initial & 0x1f;
        out.argument = 0;
        out.indefinite = out.info == 31;
        if (out.info < 24) {
            out.argument = out.info;
            return true;
        }
        if (out.indefinite)
            return true;
        if (out.info > 27)
            return false;
        const std::size_t size = std::size_t{1} << (out.info - 24);
        if (left() < size)
            return false;
        for (std::size_t i = 0; i < size; ++i)
            out.argument = out.argument << 8 | *at_++;
        return true;
    }

    bool count(std::uint64_t items)
    {
        if (items > items_)
            return false;
        items_ -= static_cast<std::size_t>(items);
        return true;
    }

    bool charge(std::size_t bytes)
    {
        if (bytes > memory_)
            return false;
        memory_ -= bytes;
        return true;
    }

    bool chargeEach(std::uint64_t many, std::size_t each)
    {
        if (many > memory_ / each)
            return false;
        memory_ -= static_cast<std::size_t>(many) * each;
        return true;
    }

    bool read(Value& into, int depth)
    {
        Head at;
        if (!count(1) || !head(at))
            return false;
        switch (at.major) {
        case kUnsigned:
            if (at.indefinite)
                return false;
            into = static_cast<Value::number_unsigned_t>(at.argument);
            return true;
        case kNegative:
            if (at.indefinite || at.argument > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return false;
            into = static_cast<Value::number_integer_t>(-1 - static_cast<std::int64_t>(at.argument));
            return true;
        case kData: {
            Bytes bytes;
            if (!readString(at, bytes, &dataCost))
                return false;
            into = Value::binary(std::move(bytes));
            return true;
        }
        case kText: {
            std::string text;
            if (!readString(at, text, &textCost))
                return false;
            into = std::move(text);
            return true;
        }
        case kArray:
            return readArray(at, into, depth + 1);
        case kMap:
            return readMap(at, into, depth + 1);
        case kSimple:
            return readSimple(at, into);
        default:
            // Tags: nothing of ours writes them.
            return false;
        }
    }

    // A text's or data's bytes: one run of the stated length, or runs of that kind, each of a
    // stated length, until a break. Their whole length is known, within the bytes left, before
    // its cost is counted and room made for it, just that (no reserve, which rounds up).
    template <typename Out>
    bool readString(const Head& first, Out& out, std::size_t (*cost)(std::size_t))
    {
        if (!first.indefinite) {
            if (first.argument > left() || !charge(cost(static_cast<std::size_t>(first.argument))))
                return false;
            const auto length = static_cast<std::size_t>(first.argument);
            out = Out(length, typename Out::value_type{});
            if (length > 0)
                std::memcpy(out.data(), at_, length);
            at_ += length;
            return true;
        }
        const std::uint8_t* const parts = at_;
        std::size_t length = 0;
        for (;;) {
            if (at_ == end_)
                return false;
            if (*at_ == kBreak)
                break;
            Head part;
            if (!count(1) || !head(part) || part.major != first.major || part.indefinite || part.argument > left())
                return false;
            length += static_cast<std::size_t>(part.argument);
            at_ += part.argument;
        }
        const std::uint8_t* const after = at_ + 1;
        if (!charge(cost(length)))
            return false;
        out = Out(length, typename Out::value_type{});
        std::size_t filled = 0;
        for (at_ = parts; at_ + 1 != after;) {
            Head part;
            (void)head(part);
            const auto partLength = static_cast<std::size_t>(part.argument);
            if (partLength > 0)
                std::memcpy(out.data() + filled, at_, partLength);
            filled += partLength;
            at_ += partLength;
        }
        at_ = after;
        return true;
    }

    // The elements of an array or the members of a map, each read by `readOne`: as many as
    // stated, each taking `itemsEach` items and as many bytes or more of what is left, room made
    // for all at once; or until a break, room made as the vector grows.
    template <typename Elements, typename ReadOne>
    bool readElements(const Head& at, Elements& elements, std::size_t slotBytes, std::size_t itemsEach, ReadOne readOne)
    {
        if (!at.indefinite) {
            if (at.argument > left() / itemsEach || at.argument > items_ / itemsEach || !chargeEach(at.argument, slotBytes)
                || !charge(at.argument > 0 ? kStorageBytes : 0))
                return false;
            elements.reserve(static_cast<std::size_t>(at.argument));
            for (std::uint64_t i = 0; i < at.argument; ++i) {
                if (!readOne())
                    return false;
            }
            return true;
        }
        for (;;) {
            if (at_ == end_)
                return false;
            if (*at_ == kBreak) {
                ++at_;
                return true;
            }
            if (elements.size() == elements.capacity()) {
                const std::size_t more = std::max<std::size_t>(elements.capacity(), 4);
                if (!chargeEach(more, slotBytes) || !charge(elements.capacity() == 0 ? kStorageBytes : 0))
                    return false;
                elements.reserve(elements.capacity() + more);
            }
            if (!readOne())
                return false;
        }
    }

    bool readArray(const Head& at, Value& into, int depth)
    {
        if (depth > depth_ || !charge(kArrayBytes))
            return false;
        into = Value::array();
        auto& elements = into.get_ref<Value::array_t&>();
        return readElements(at, elements, kSlotBytes, 1, [&] { return read(elements.emplace_back(), depth); });
    }

    bool readMap(const Head& at, Value& into, int depth)
    {
        if (depth > depth_ || !charge(kObjectBytes))
            return false;
        into = Value::object();
        // The map's own vector, appended to; its keys are checked once all are read.
        Value::object_t::Container& members = into.get_ref<Value::object_t&>();
        const bool whole = readElements(at, members, kMemberBytes, 2, [&] {
            Head keyAt;
            std::string key;
            if (!count(1) || !head(keyAt) || keyAt.major != kText || !readString(keyAt, key, &keyCost))
                return false;
            return read(members.emplace_back(std::move(key), nullptr).second, depth);
        });
        return whole && distinctKeys(members);
    }

    static bool distinctKeys(const Value::object_t::Container& members)
    {
        if (members.size() <= 8) {
            for (auto it = members.begin(); it != members.end(); ++it) {
                if (std::any_of(members.begin(), it, [&](const auto& before) { return before.first == it->first; }))
                    return false;
            }
            return true;
        }
        std::vector<std::string_view> keys;
        keys.reserve(members.size());
        for (const auto& member : members)
            keys.emplace_back(member.first);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    }

    static bool readSimple(const Head& at, Value& into)
    {
        switch (at.info) {
        case 20:
            into = false;
            return true;
        case 21:
            into = true;
            return true;
        case 22:
            into = nullptr;
            return true;
        case 25: {
            // RFC 8949, appendix D.
            const auto half = static_cast<unsigned>(at.argument);
            const int exponent = static_cast<int>((half >> 10) & 0x1f);
            const unsigned mantissa = half & 0x3ff;
            double value = 0;
            if (exponent == 0)
                value = std::ldexp(mantissa, -24);
            else if (exponent == 31)
                value = mantissa == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
            else
                value = std::ldexp(mantissa + 1024, exponent - 25);
            into = (half & 0x8000) ? -value : value;
            return true;
        }
        case 26: {
            const auto bits = static_cast<std::uint32_t>(at.argument);
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            into = static_cast<double>(value);
            return true;
        }
        case 27: {
            double value = 0;
            std::memcpy(&value, &at.argument, sizeof value);
            into = value;
            return true;
        }
        default:
            // Undefined, the other simple values, and a break where a value belongs.
            return false;
        }
    }

    const std::uint8_t* at_;
    const std::uint8_t* const end_;
    std::size_t items_;
    std::size_t memory_;
    const int depth_;
};

} // namespace

std::optional<Value> parseCbor(std::span<const std::uint8_t> bytes, const CborBounds& bounds)
{
    // Nothing the reader asks for can pass the bounds, but an allocation may still fail.
    try {
        Value result;
        CborReader reader(bytes, bounds);
        if (!reader.readWhole(result))
            return std::nullopt;
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace fnd
