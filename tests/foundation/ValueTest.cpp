/*
 * Checks the conversions, the JSON reader and the JSON writer that surround Value. The conversion
 * tests are tables of input and expected result run through one function in a loop, with the value
 * dumped into the failure message so that the failing row can be told from the rest. The reader
 * and the writer are also held against the JSON library behind Value: the same input goes through
 * Value::parse or dump and through the function under test, and both must agree. The tests share
 * no state, so they can run in any order.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using fnd::Value;

namespace {

TEST(ValueTest, IntValueReadsNumbersAndLeadingIntegers)
{
    // Text is read as optional blanks, an optional sign and digits up to the first other
    // character, so "\t\n-42px" gives -42 and "12.9" stops at the point. Text without leading
    // digits, null and an array give 0. Doubles lose their fraction toward zero: -1.5 gives -1,
    // not -2. What does not fit a long long is clamped to the nearer limit instead of wrapping, be
    // it text, a double such as 1e30 or the largest uint64.
    const struct {
        Value value;
        long long expected;
    } cases[] = {
        {"2000", 2000},
        {2000, 2000},
        {" 2000abc", 2000},
        {"abc", 0},
        {"", 0},
        {"\t\n-42px", -42},
        {"+7", 7},
        {"12.9", 12},
        {2000.9, 2000},
        {-1.5, -1},
        {true, 1},
        {false, 0},
        {nullptr, 0},
        {Value::array({1}), 0},
        {"99999999999999999999", std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::numeric_limits<long long>::min()},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {1e30, std::numeric_limits<long long>::max()},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<long long>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::intValue(c.value), c.expected) << c.value.dump();
}

TEST(ValueTest, DoubleValueReadsNumbersAndLeadingDecimals)
{
    // The longest leading decimal counts, exponent included: " -2.25e2kg" is -2.25 times 100, and
    // the reading stops at the k. The words "inf" and "nan" give 0 although strtod would take
    // them, while digits too large for a double, as in 1e999, do become infinity.
    const struct {
        Value value;
        double expected;
    } cases[] = {
        {"1.5", 1.5},       {" -2.25e2kg", -225}, {".5", 0.5}, {"+3", 3},      {"abc", 0},
        {"inf", 0},         {"nan", 0},           {"-", 0},    {3, 3},         {2.75, 2.75},
        {true, 1},          {nullptr, 0},         {"1e999", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::doubleValue(c.value), c.expected) << c.value.dump();
}

TEST(ValueTest, StringValueWritesNumbersAsDecimalText)
{
    // A whole double is written without a fraction, and 0.1 comes out in its short form rather
    // than with all its binary digits. Booleans become 1 and 0, null and an object become empty
    // text. The largest uint64 guards against a detour through a signed type, which would write
    // -1.
    const struct {
        Value value;
        std::string expected;
    } cases[] = {
        {"x", "x"},     {2000, "2000"},   {-3, "-3"},   {1.5, "1.5"},   {2000.0, "2000"},
        {0.1, "0.1"},   {true, "1"},      {false, "0"}, {nullptr, ""},  {Value::object(), ""},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::stringValue(c.value), c.expected) << c.value.dump();
}

TEST(ValueTest, BoolValueFollowsLeadingLetterOrInteger)
{
    // A number is true when it is not zero, so 0.5 is true, but text goes by its leading integer,
    // so "0.9" reads as 0 and is false. Leading blanks are skipped and the letter may be of either
    // case, as " T" shows. An array is false whatever it holds.
    const struct {
        Value value;
        bool expected;
    } cases[] = {
        {true, true},    {false, false},  {1, true},      {0, false},     {0.5, true},
        {"YES", true},   {"yes", true},   {"true", true}, {" T", true},   {"1", true},
        {"10", true},    {"0", false},    {"no", false},  {"", false},    {"0.9", false},
        {nullptr, false}, {Value::array({true}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::boolValue(c.value), c.expected) << c.value.dump();
}

TEST(ValueTest, MemberFindsOnlyObjectMembers)
{
    Value reply = {{"respCode", 2000}};
    // This must stop the test on null, because the next line dereferences the same result.
    ASSERT_NE(fnd::member(reply, "respCode"), nullptr);
    EXPECT_EQ(*fnd::member(reply, "respCode"), 2000);
    EXPECT_EQ(fnd::member(reply, "respDesc"), nullptr);
    // An array that contains the name and a text equal to it have no members; the look-up answers
    // null for them instead of throwing.
    EXPECT_EQ(fnd::member(Value::array({"respCode"}), "respCode"), nullptr);
    EXPECT_EQ(fnd::member(Value("respCode"), "respCode"), nullptr);
}

TEST(ValueTest, DataAndDatesHaveTheirOwnForms)
{
    Value data = fnd::makeData({0x00, 0xFF, 0x10});
    EXPECT_TRUE(fnd::isData(data));
    EXPECT_EQ(fnd::dataBytes(data), (fnd::Bytes {0x00, 0xFF, 0x10}));
    // Text does not count as data, and asking it for bytes gives an empty list rather than its
    // characters.
    EXPECT_FALSE(fnd::isData(Value("\x00\xFF")));
    EXPECT_TRUE(fnd::dataBytes(Value("abc")).empty());

    // The quarter second has an exact binary form, so the JSON text below can be compared
    // literally.
    Value date = fnd::makeDate(1400000000.25);
    EXPECT_TRUE(fnd::isDate(date));
    EXPECT_FALSE(fnd::isData(date));
    EXPECT_DOUBLE_EQ(fnd::dateSeconds(date), 1400000000.25);
    EXPECT_EQ(fnd::jsonText(date), R"({"$date":1400000000.25})");

    // A date is an object whose single member "$date" is a number. A second member or a text in
    // its place makes it an ordinary object, and a value that is no date counts as 0 seconds.
    EXPECT_FALSE(fnd::isDate(Value {{"$date", 1}, {"other", 2}}));
    EXPECT_FALSE(fnd::isDate(Value {{"$date", "yesterday"}}));
    EXPECT_EQ(fnd::dateSeconds(Value(12)), 0);
}

TEST(ValueTest, ParseJsonGivesMutableValuesInTheirOrder)
{
    auto parsed = fnd::parseJson(R"({"zeta": 1, "alpha": [true, null, "中文"], "mid": {"x": 1.5}})");
    ASSERT_TRUE(parsed.has_value());
    std::vector<std::string> keys;
    for (const auto& [key, member] : parsed->items())
        keys.push_back(key);
    // A container that sorts its keys would give alpha, mid, zeta here.
    EXPECT_EQ(keys, (std::vector<std::string> {"zeta", "alpha", "mid"}));
    (*parsed)["alpha"].push_back(4);
    (*parsed)["added"] = "x";
    // The changed array and the added member show that the parsed value can be edited in place;
    // the new member is written after the existing ones.
    EXPECT_EQ(fnd::jsonText(*parsed), R"({"zeta":1,"alpha":[true,null,"中文",4],"mid":{"x":1.5},"added":"x"})");
}

TEST(ValueTest, ParseJsonRefusesTextThatIsNotJson)
{
    // Refused are blank text, a trailing comma, anything after a complete document, single quotes
    // and a string that is not valid UTF-8. An empty optional reports each of them.
    for (const char* text : {"", "   ", "{", "abc", R"({"a":1,})", "[1] x", "{'a':1}", "\"\xFF\""})
        EXPECT_FALSE(fnd::parseJson(text).has_value()) << text;
    // A document need not be an object or an array: a bare number is complete by itself.
    EXPECT_EQ(fnd::parseJson("2000"), Value(2000));
}

TEST(ValueTest, ParseJsonRefusesNestingBeyondLimitOnly)
{
    // nested(3) gives "[[[]]]", so the argument is exactly the depth.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The pair pins the limit to the step: 512 levels are read, 513 are not.
    EXPECT_TRUE(fnd::parseJson(nested(512)).has_value());
    EXPECT_FALSE(fnd::parseJson(nested(513)).has_value());
    // Brackets inside strings are text, not nesting.
    std::string text = "[\"" + std::string(2000, '[') + "\\\"\"]";
    // The real depth is 1. Counting brackets inside the string would find 2001, and taking the
    // escaped quote for the end of the string would leave the last quote opening another one that
    // is not closed.
    EXPECT_TRUE(fnd::parseJson(text).has_value());
}

// Replies are read by our own reader, which must accept, refuse and give exactly what the
// library would: the same values, of the same number types, members in the same order.
TEST(ValueTest, ParseJsonReadsAsTheLibraryDoes)
{
    // Equality in the library compares numbers by value across types, so 1 equals 1.0 and would
    // hide a number read as the wrong type. This walk compares the types as well. It is a
    // std::function because the lambda has to call itself by name.
    std::function<bool(const Value&, const Value&)> sameTypes = [&](const Value& a, const Value& b) {
        if (a.type() != b.type() || a.size() != b.size())
            return false;
        if (a.is_object()) {
            // Only i is tested against its end; j stays in range because the sizes were found
            // equal above.
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
                if (i.key() != j.key() || !sameTypes(*i, *j))
                    return false;
            }
        } else if (a.is_array()) {
            for (std::size_t k = 0; k < a.size(); ++k) {
                if (!sameTypes(a[k], b[k]))
                    return false;
            }
        }
        // Scalars get here with matching types alone; their values are compared by the EXPECT_EQ
        // beside the call.
        return true;
    };
    std::string manyMembers = "{";
    // The keys run from k0 to k29 and then start over, so the last ten members repeat k0 to k9.
    // The object ends with 30 members, and k0, still in first place, holds [30] instead of [0].
    for (int i = 0; i < 40; ++i)
        manyMembers += (i ? ",\"k" : "\"k") + std::to_string(i % 30) + "\":[" + std::to_string(i) + "]";
    manyMembers += "}";
    // The rows carry no expected result, as the library decides for each whether it is accepted.
    // One literal is split in two after \xAD, because a hexadecimal escape swallows every hex
    // digit that follows and would take the 0123 with it.
    const std::string cases[] = {
        "[]", "{}", " \t\r\n[ ] \n", "\v[1]", "[1]\f", "[1,]", "[,1]", "[1 2]", "{\"a\" 1}", "{\"a\":}", "{1:2}",
        "true", "tru", "truex", "[true,false,null]", "nul",
        // Numbers: unsigned, signed, double, out of range either way, and what is no number.
        "0", "-0", "-0.0", "01", "-01", "+1", "-", "1.", ".5", "1e", "1e+", "0x10", "NaN", "Infinity",
        "[1.0,2.50,1e2,1E+2,-0e0,0.1,3.141592653589793238462643383279]",
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
        // Texts: escapes, surrogate pairs and lone halves, controls, and UTF-8 well- and ill-formed.
        R"("\/\b\f\n\r\t\\\"")", R"("\u0041\u00e9\u4e2d\u0000")", R"("\ud83d\ude00")", R"("\ud83d")", R"("\ude00")",
        R"("\ud83d\u0041")", R"("\uZZZZ")", R"("\u12")", R"("\x")", "\"a\tb\"", "\"DEL \x7F\"", "\"unterminated", "\"ends \\",
        "\"\xC0\xAF\"", "\"\xE4\xB8\xAD\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xF0\x9F\x98\x80\"", "\"\xE4\xB8\"",
        "[\"0123456789abcdef0123456789\\\"abcdef\"]", "\"0123456789abcdef\xE4\xB8\xAD" "0123456789abcdef\xFF\"",
        "\"0123456789abcdef\x01\"",
        // A byte order mark, comments, repeated keys (the first place, the last value).
        "\xEF\xBB\xBF[1]", "\xEF\xBB[1]", "/*c*/1", "[1]//", "{\"a\":1,\"b\":2,\"a\":3}", manyMembers,
        R"({"a":{"b":[1,{"c":null}]},"d":"中文","":""})",
    };
    for (const auto& text : cases) {
        auto ours = fnd::parseJson(text);
        // The last argument turns exceptions off, so refused text comes back as a discarded value
        // that can be compared with an empty optional.
        Value library = Value::parse(text.begin(), text.end(), nullptr, false);
        ASSERT_EQ(ours.has_value(), !library.is_discarded()) << text;
        if (ours) {
            EXPECT_EQ(*ours, library) << text;
            EXPECT_TRUE(sameTypes(*ours, library)) << text;
        }
    }
}

TEST(ValueTest, JsonTextIsCompactOrPrettyAndAlwaysValidUtf8)
{
    Value value = {{"b", 1}, {"a", Value::array({"中", 2.5})}};
    EXPECT_EQ(fnd::jsonText(value), R"({"b":1,"a":["中",2.5]})");
    // Pretty text is indented by four spaces a level and has a space after each colon.
    EXPECT_EQ(fnd::jsonText(value, true), "{\n    \"b\": 1,\n    \"a\": [\n        \"中\",\n        2.5\n    ]\n}");
    // The byte FF cannot occur in UTF-8 and is replaced by U+FFFD, which is EF BF BD when encoded.
    // The text stays valid although the value was not.
    EXPECT_EQ(fnd::jsonText(Value("a\xFF")), "\"a\xEF\xBF\xBD\"");
    // Data has no JSON form of its own, so it is written as an object of its byte numbers and a
    // subtype.
    EXPECT_EQ(fnd::jsonText(fnd::makeData({1, 2})), R"({"bytes":[1,2],"subtype":null})");
}

// What goes to the service is the library's own text: the writer's fast path must not change a byte.
TEST(ValueTest, JsonTextIsTheLibrarysTextByteForByte)
{
    // Puts empty containers and data at several depths, where indentation and commas are easiest
    // to get wrong.
    Value nested = Value::object();
    nested["empty object"] = Value::object();
    nested["empty array"] = Value::array();
    nested["data"] = fnd::makeData({ 0, 255 });
    nested["deep"] = { { "list", Value::array({ fnd::makeData({ 7 }), Value::array({ 1, Value::object() }) }) } };
    // The smallest long long is written as a subtraction because its digits without the sign do
    // not fit the type. The texts of 8 and 16 bytes place a control character, a quote, a
    // backslash or a multi-byte character before, on and after those lengths: in "0123456中" the
    // character starts at the eighth byte and ends in the next eight. The zero byte is appended as
    // a std::string because a literal would end there.
    const Value cases[] = {
        Value(),
        true,
        Value(-9223372036854775807LL - 1),
        Value(std::numeric_limits<std::uint64_t>::max()),
        Value(0.1),
        Value(-0.0),
        Value(1e300),
        Value(std::numeric_limits<double>::quiet_NaN()),
        "plain ~ text with DEL \x7F",
        "quote \" backslash \\ slash / tab \t newline \n bell \x07 nul " + std::string(1, '\0'),
        "中文 and emoji \xF0\x9F\x98\x80",
        "bad \xFF",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "cut \xE4\xB8",
        "beyond the last code point \xF4\x90\x80\x80 \xF5\x80\x80\x80",
        "longer than a word, with a \"quote\" past the first eight bytes",
        "01234567\x1F and 0123456789abcdef\\",
        "0123456\xE4\xB8\xAD a character across a word's end",
        "sixteen plain bytes, then a backslash \\ and 中文 further on",
        "DEL \x7F in the first sixteen bytes, a tab \t in the second",
        "sec-3q2+7wDe/Hk9AbCdEfGhIjKlMnOpQrStUvWxYz0123456789==",
        Value::object(),
        Value::array(),
        { { "key \"quoted\"", 1 }, { "键", "值" }, { "bad \xFF", Value::array({ nullptr, false, 2.5, "x" }) } },
        nested,
        Value::array({ nested, Value::array({ Value::array() }), "sec-AbC+/==" }),
    };
    for (const auto& value : cases) {
        // An indent of -1 means compact. The failure message is dumped with everything outside
        // ASCII escaped, so rows that differ in unprintable bytes can still be told apart.
        for (bool pretty : { false, true })
            EXPECT_EQ(fnd::jsonText(value, pretty), value.dump(pretty ? 4 : -1, ' ', false, Value::error_handler_t::replace))
                << value.dump(-1, ' ', true, Value::error_handler_t::replace) << (pretty ? " (pretty)" : "");
    }
}

} // namespace
