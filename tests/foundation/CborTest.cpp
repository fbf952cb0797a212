#include "platform/foundation/Value.h"
#include "tests/foundation/HostileCbor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

using fnd::Value;
using foundation_testing::cborBytes;
using foundation_testing::head32;
using foundation_testing::pageBounds;
using foundation_testing::repeated;

namespace {

// What the library's own reader makes of `bytes`, or nothing when it refuses or throws.
std::optional<Value> libraryRead(const fnd::Bytes& bytes)
{
    try {
        Value read = Value::from_cbor(bytes, true, false);
        if (read.is_discarded())
            return std::nullopt;
        return read;
    } catch (...) {
        return std::nullopt;
    }
}

// The same value of the same kinds, but that a whole number not below 0 reads as unsigned: ==
// takes 1 and 1.0 for one another, and NaN for none.
bool sameValue(const Value& a, const Value& b)
{
    auto kind = [](const Value& value) { return value.is_number_integer() ? Value::value_t::number_integer : value.type(); };
    auto text = [](const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); };
    if (kind(a) != kind(b) || a.size() != b.size())
        return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_object()) {
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !sameValue(*i, *j))
                return false;
        }
        return true;
    }
    return text(a) == text(b);
}

// A reply of a page process as the client reads it: a snapshot of a page with `words` placed
// pieces and `links` links.
Value snapshotReply(int words, int links)
{
    Value pieces = Value::array();
    Value linkValues = Value::array();
    std::string text;
    for (int i = 0; i < words; ++i) {
        pieces.push_back({text.size(), text.size() + 5, Value::array({i % 40 * 8.5, i / 40 * 17.25, 40.0, 17.25})});
        text += "word ";
    }
    for (int i = 0; i < links; ++i)
        linkValues.push_back({{"text", "link " + std::to_string(i)}, {"url", "https://m.example.com/jobs/" + std::to_string(i)},
            {"boxes", Value::array({Value::array({0, i * 20.0, 100, 20})})}});
    Value snapshot{{"width", 375}, {"height", words / 40 * 17.25}, {"text", text}, {"links", linkValues}, {"placedText", text},
        {"pieces", pieces}, {"pictureBoxes", {{"https://m.example.com/logo.png", Value::array({120, 40})}}},
        {"wantedPictures", Value::array({"https://m.example.com/logo.png"})}, {"wantedStyleSheets", Value::array()},
        {"costs", {{"layouts", 2}, {"fonts", 3}, {"tiles", 0}, {"tileBytes", 0}, {"paintedArea", 0}, {"styleSheetBytes", 0}, {"styleSheetRules", 0}}}};
    return {{"reply", "load"}, {"title", "职位 Jobs"}, {"scripted", false}, {"snapshot", snapshot},
        {"page", {{"title", "职位"}, {"frames", Value::array()}, {"scripts", Value::array({{{"text", "var a = 1;"}, {"src", ""}}})}}},
        {"nextTimer", nullptr}, {"bytes", fnd::makeData({0, 1, 255})}};
}

TEST(CborTest, ValuesReadBackAsWritten)
{
    const Value cases[] = {
        Value(),
        true,
        false,
        0,
        23,
        24,
        -1,
        -24,
        -25,
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(std::numeric_limits<std::uint64_t>::max()),
        0.5,
        -0.0,
        0.1,
        1e300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        "",
        "fifteen bytes..",
        "sixteen bytes...",
        "职位 ✓ 😀 and \xFF, not UTF-8",
        std::string(70000, 'x'),
        fnd::makeData({}),
        fnd::makeData({0, 1, 255}),
        fnd::makeData(fnd::Bytes(70000, 7)),
        Value::array(),
        Value::object(),
        {{"z", 1}, {"a", Value::array({1, "two", Value::array({3})})}, {"", Value::object()}},
        snapshotReply(300, 20),
    };
    for (const Value& value : cases) {
        const auto read = fnd::parseCbor(fnd::cborBytes(value), pageBounds());
        ASSERT_TRUE(read.has_value()) << value.dump(-1, ' ', false, Value::error_handler_t::replace);
        EXPECT_TRUE(sameValue(*read, value)) << value.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
    // The members keep the order they were written in.
    const auto read = fnd::parseCbor(fnd::cborBytes(Value{{"z", 1}, {"a", 2}, {"m", 3}}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->begin().key(), "z");
    EXPECT_EQ(read->back(), 3);
}

// Another writer's CBOR (RFC 8949, appendix A): lengths in parts, and the short floats.
TEST(CborTest, ReadsWhatOtherWritersWrite)
{
    const struct {
        fnd::Bytes bytes;
        Value expected;
    } cases[] = {
        {cborBytes({0x5f, 0x42, 1, 2, 0x43, 3, 4, 5, 0xff}), fnd::makeData({1, 2, 3, 4, 5})},
        {cborBytes({0x5f, 0xff}), fnd::makeData({})},
        {cborBytes({0x7f, 0x65, 's', 't', 'r', 'e', 'a', 0x64, 'm', 'i', 'n', 'g', 0xff}), "streaming"},
        {cborBytes({0x7f, 0x60, 0x60, 0xff}), ""},
        {cborBytes({0x9f, 0xff}), Value::array()},
        {cborBytes({0x9f, 1, 0x82, 2, 3, 0x9f, 4, 5, 0xff, 0xff}), Value::array({1, Value::array({2, 3}), Value::array({4, 5})})},
        {cborBytes({0xbf, 0x61, 'a', 1, 0x61, 'b', 0x9f, 2, 3, 0xff, 0xff}), {{"a", 1}, {"b", Value::array({2, 3})}}},
        {cborBytes({0xa1, 0x7f, 0x61, 'k', 0x61, 'e', 0x61, 'y', 0xff, 0xf5}), {{"key", true}}},
        {cborBytes({0x3b, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), Value(std::numeric_limits<std::int64_t>::min())},
        {cborBytes({0x38, 0x63}), -100},
        {cborBytes({0xf9, 0x3c, 0x00}), 1.0},
        {cborBytes({0xf9, 0x7b, 0xff}), 65504.0},
        {cborBytes({0xf9, 0x00, 0x01}), 5.960464477539063e-8},
        {cborBytes({0xf9, 0xc4, 0x00}), -4.0},
        {cborBytes({0xf9, 0x7c, 0x00}), std::numeric_limits<double>::infinity()},
        {cborBytes({0xfa, 0x47, 0xc3, 0x50, 0x00}), 100000.0},
        {cborBytes({0xfb, 0x3f, 0xf1, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9a}), 1.1},
    };
    for (const auto& c : cases) {
        const auto read = fnd::parseCbor(c.bytes);
        ASSERT_TRUE(read.has_value()) << c.expected.dump(-1, ' ', false, Value::error_handler_t::replace);
        EXPECT_EQ(*read, c.expected);
        EXPECT_EQ(read->type(), c.expected.type() == Value::value_t::number_integer && c.expected >= 0 ? Value::value_t::number_unsigned : c.expected.type());
    }
    const auto nan = fnd::parseCbor(cborBytes({0xf9, 0x7e, 0x00}));
    ASSERT_TRUE(nan && nan->is_number_float());
    EXPECT_TRUE(std::isnan(nan->get<double>()));
}

// What a page process may send to break the client's reader reads as nothing, at once: nothing
// it states is made before the bytes for it are there and its cost is counted, and nothing throws.
TEST(CborTest, HostileInputsReadAsNothing)
{
    for (const auto& hostile : foundation_testing::hostileCbor()) {
        SCOPED_TRACE(hostile.name);
        std::optional<Value> read;
        EXPECT_NO_THROW(read = fnd::parseCbor(hostile.bytes, pageBounds()));
        EXPECT_FALSE(read.has_value());
    }
    // The reply of 95 MB of one-byte items that took the library's reader gigabytes, under the
    // default bounds.
    for (const std::uint8_t item : {0xf6, 0x80, 0xa0}) {
        const fnd::Bytes flood = repeated({0x9f}, {item}, 95u << 20, {0xff});
        EXPECT_FALSE(fnd::parseCbor(flood).has_value());
    }
    // And a reply of the same shape and size as a page's, but whole, still reads.
    const Value reply = snapshotReply(50000, 5000);
    const fnd::Bytes bytes = fnd::cborBytes(reply);
    ASSERT_LT(bytes.size(), std::size_t{16} << 20);
    const auto read = fnd::parseCbor(bytes, pageBounds());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, reply);
}

// Each bound holds as stated: the items, the depth, and a memory estimate that is fair to the
// kinds of value (a million empty arrays take 48 MB as glibc hands out blocks; one-byte data,
// 96 bytes each).
TEST(CborTest, BoundsAreCountedAsTheValueIsRead)
{
    const fnd::Bytes thousand = repeated(head32(4, 1000), {0xf6}, 1000);
    fnd::CborBounds bounds;
    bounds.items = 1001;
    EXPECT_TRUE(fnd::parseCbor(thousand, bounds).has_value()) << "the array and its elements";
    bounds.items = 1000;
    EXPECT_FALSE(fnd::parseCbor(thousand, bounds).has_value());
    const fnd::Bytes thousandInParts = repeated({0x9f}, {0xf6}, 1000, {0xff});
    EXPECT_FALSE(fnd::parseCbor(thousandInParts, bounds).has_value());
    const fnd::Bytes map = repeated(head32(5, 500), {0x60, 0xf6}, 1);
    bounds.items = 3;
    EXPECT_FALSE(fnd::parseCbor(map, bounds).has_value()) << "a map's stated members are two items each";

    EXPECT_TRUE(fnd::parseCbor(repeated({}, {0x81}, 512, {1})).has_value());
    EXPECT_FALSE(fnd::parseCbor(repeated({}, {0x81}, 513, {1})).has_value());
    bounds = {};
    bounds.depth = 2;
    EXPECT_FALSE(fnd::parseCbor(cborBytes({0x81, 0xa1, 0x61, 'k', 0x80}), bounds).has_value());
    EXPECT_TRUE(fnd::parseCbor(cborBytes({0x81, 0xa1, 0x61, 'k', 1}), bounds).has_value());

    const fnd::Bytes emptyArrays = repeated(head32(4, 1000000), {0x80}, 1000000);
    bounds = {};
    bounds.decodedBytes = std::size_t{50} << 20;
    EXPECT_TRUE(fnd::parseCbor(emptyArrays, bounds).has_value());
    bounds.decodedBytes = std::size_t{45} << 20;
    EXPECT_FALSE(fnd::parseCbor(emptyArrays, bounds).has_value());
    const fnd::Bytes oneByteData = repeated(head32(4, 100000), {0x41, 7}, 100000);
    bounds.decodedBytes = 100000 * 96 + 100;
    EXPECT_TRUE(fnd::parseCbor(oneByteData, bounds).has_value());
    bounds.decodedBytes = 100000 * 90;
    EXPECT_FALSE(fnd::parseCbor(oneByteData, bounds).has_value());
    // A long text is its bytes, whether stated at once or in parts.
    const fnd::Bytes text = repeated(head32(3, 1000000), {'t'}, 1000000);
    const fnd::Bytes textInParts = repeated({0x7f}, repeated(head32(3, 1000), {'t'}, 1000), 1000, {0xff});
    bounds.decodedBytes = 1000000 + 100;
    EXPECT_TRUE(fnd::parseCbor(text, bounds).has_value());
    EXPECT_EQ(fnd::parseCbor(textInParts, bounds), fnd::parseCbor(text, bounds));
    bounds.decodedBytes = 1000000;
    EXPECT_FALSE(fnd::parseCbor(text, bounds).has_value());
    EXPECT_FALSE(fnd::parseCbor(textInParts, bounds).has_value());
}

// The library's reader looks each key up in the map so far: a map of many keys took their
// square. Read, it takes their number (and a sort, to find a key given twice).
TEST(CborTest, AMapOfManyKeysReadsInOrder)
{
    constexpr std::uint32_t keys = 400000;
    fnd::Bytes bytes = head32(5, keys);
    for (std::uint32_t i = 0; i < keys; ++i) {
        const std::uint32_t key = keys - 1 - i;
        bytes.insert(bytes.end(), {0x63, static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)});
        bytes.push_back(static_cast<std::uint8_t>(i % 24));
    }
    const auto read = fnd::parseCbor(bytes, pageBounds());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), keys);
    EXPECT_EQ(read->begin().key(), std::string({0x06, 0x1a, 0x7f}));
    EXPECT_EQ(read->back(), (keys - 1) % 24);
    // One key twice, far apart: the map does not read.
    bytes[6] = 0;
    bytes[7] = 0;
    bytes[8] = 0;
    EXPECT_FALSE(fnd::parseCbor(bytes, pageBounds()).has_value());
}

// Every input of up to two bytes, and reply bytes changed at random: nothing throws, and what
// reads is what the library's own reader reads (which takes some that this one refuses: a key
// twice, a text in parts of parts).
TEST(CborTest, NoInputThrowsAndWhatReadsIsTheLibrarysValue)
{
    auto check = [](const fnd::Bytes& bytes, bool exhaustive) {
        std::optional<Value> read;
        EXPECT_NO_THROW(read = fnd::parseCbor(bytes, pageBounds()));
        const auto library = libraryRead(bytes);
        if (read) {
            EXPECT_TRUE(library && sameValue(*read, *library)) << testing::PrintToString(bytes);
        } else if (exhaustive) {
            EXPECT_FALSE(library.has_value()) << testing::PrintToString(bytes);
        }
    };
    for (int first = 0; first < 256; ++first) {
        check({static_cast<std::uint8_t>(first)}, true);
        for (int second = 0; second < 256; ++second)
            check({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)}, true);
    }
    const fnd::Bytes reply = fnd::cborBytes(snapshotReply(20, 3));
    std::mt19937 random(103);
    for (int round = 0; round < 5000; ++round) {
        fnd::Bytes changed = reply;
        for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes)
            changed[random() % changed.size()] = static_cast<std::uint8_t>(random());
        if (random() % 4 == 0)
            changed.resize(random() % changed.size());
        check(changed, false);
    }
}

} // namespace
