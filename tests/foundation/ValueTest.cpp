#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <limits>

using fnd::Value;

namespace {

TEST(ValueTest, IntValueReadsNumbersAndLeadingIntegers)
{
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
    ASSERT_NE(fnd::member(reply, "respCode"), nullptr);
    EXPECT_EQ(*fnd::member(reply, "respCode"), 2000);
    EXPECT_EQ(fnd::member(reply, "respDesc"), nullptr);
    EXPECT_EQ(fnd::member(Value::array({"respCode"}), "respCode"), nullptr);
    EXPECT_EQ(fnd::member(Value("respCode"), "respCode"), nullptr);
}

TEST(ValueTest, DataAndDatesHaveTheirOwnForms)
{
    Value data = fnd::makeData({0x00, 0xFF, 0x10});
    EXPECT_TRUE(fnd::isData(data));
    EXPECT_EQ(fnd::dataBytes(data), (fnd::Bytes {0x00, 0xFF, 0x10}));
    EXPECT_FALSE(fnd::isData(Value("\x00\xFF")));
    EXPECT_TRUE(fnd::dataBytes(Value("abc")).empty());

    Value date = fnd::makeDate(1400000000.25);
    EXPECT_TRUE(fnd::isDate(date));
    EXPECT_FALSE(fnd::isData(date));
    EXPECT_DOUBLE_EQ(fnd::dateSeconds(date), 1400000000.25);
    EXPECT_EQ(fnd::jsonText(date), R"({"$date":1400000000.25})");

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
    EXPECT_EQ(keys, (std::vector<std::string> {"zeta", "alpha", "mid"}));
    (*parsed)["alpha"].push_back(4);
    (*parsed)["added"] = "x";
    EXPECT_EQ(fnd::jsonText(*parsed), R"({"zeta":1,"alpha":[true,null,"中文",4],"mid":{"x":1.5},"added":"x"})");
}

TEST(ValueTest, ParseJsonRefusesTextThatIsNotJson)
{
    for (const char* text : {"", "   ", "{", "abc", R"({"a":1,})", "[1] x", "{'a':1}", "\"\xFF\""})
        EXPECT_FALSE(fnd::parseJson(text).has_value()) << text;
    EXPECT_EQ(fnd::parseJson("2000"), Value(2000));
}

TEST(ValueTest, ParseJsonRefusesNestingBeyondLimitOnly)
{
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(fnd::parseJson(nested(512)).has_value());
    EXPECT_FALSE(fnd::parseJson(nested(513)).has_value());
    // Brackets inside strings are text, not nesting.
    std::string text = "[\"" + std::string(2000, '[') + "\\\"\"]";
    EXPECT_TRUE(fnd::parseJson(text).has_value());
}

TEST(ValueTest, JsonTextIsCompactOrPrettyAndAlwaysValidUtf8)
{
    Value value = {{"b", 1}, {"a", Value::array({"中", 2.5})}};
    EXPECT_EQ(fnd::jsonText(value), R"({"b":1,"a":["中",2.5]})");
    EXPECT_EQ(fnd::jsonText(value, true), "{\n    \"b\": 1,\n    \"a\": [\n        \"中\",\n        2.5\n    ]\n}");
    EXPECT_EQ(fnd::jsonText(Value("a\xFF")), "\"a\xEF\xBF\xBD\"");
    EXPECT_EQ(fnd::jsonText(fnd::makeData({1, 2})), R"({"bytes":[1,2],"subtype":null})");
}

// What goes to the service is the library's own text: the writer's fast path must not change a byte.
TEST(ValueTest, JsonTextIsTheLibrarysTextByteForByte)
{
    Value nested = Value::object();
    nested["empty object"] = Value::object();
    nested["empty array"] = Value::array();
    nested["data"] = fnd::makeData({ 0, 255 });
    nested["deep"] = { { "list", Value::array({ fnd::makeData({ 7 }), Value::array({ 1, Value::object() }) }) } };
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
        for (bool pretty : { false, true })
            EXPECT_EQ(fnd::jsonText(value, pretty), value.dump(pretty ? 4 : -1, ' ', false, Value::error_handler_t::replace))
                << value.dump(-1, ' ', true, Value::error_handler_t::replace) << (pretty ? " (pretty)" : "");
    }
}

} // namespace
