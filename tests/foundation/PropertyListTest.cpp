/*
 * Checks property lists by writing Values to bytes and reading them back, in XML and in binary,
 * and by reading handmade bytes that must give a known value or be refused. The format tests run
 * once for each format. The binary writer is also held to the exact bytes that libplist produces
 * for the same value, over fixed edge cases and over trees drawn from a seeded generator. Small
 * builders such as richValue and distinctIntegers supply the inputs to several of these tests.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/foundation/HostilePropertyLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

using fnd::PlistFormat;
using fnd::Value;

namespace {

fnd::Bytes bytesOf(std::string_view text)
{
    return fnd::Bytes(text.begin(), text.end());
}

std::string textOf(const fnd::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The caller picks the date because the formats differ in the fraction they can keep. The rest
// must survive both: markup characters that XML has to escape, both ends of the signed 64-bit
// range, empty data, and empty containers and text inside a list.
Value richValue(double dateSeconds)
{
    Value value = Value::object();
    // Inserted ahead of "alpha" so that output sorted by key would differ from the order of
    // insertion.
    value["zeta"] = "\u4E2D\u6587 & <tag>";
    value["alpha"] = -5;
    value["big"] = std::numeric_limits<std::int64_t>::max();
    value["small"] = std::numeric_limits<std::int64_t>::min();
    value["ratio"] = 0.25;
    value["flags"] = Value::array({true, false});
    value["data"] = fnd::makeData({0, 1, 254, 255});
    value["emptyData"] = fnd::makeData({});
    value["when"] = fnd::makeDate(dateSeconds);
    value["nested"] = {{"list", Value::array({Value::object(), Value::array(), ""})}};
    return value;
}

class PropertyListFormatTest : public testing::TestWithParam<PlistFormat> {};

TEST_P(PropertyListFormatTest, RoundTripsEveryKindInOrder)
{
    // XML dates keep whole seconds; binary keeps the fraction.
    double when = GetParam() == PlistFormat::Binary ? 1400000000.5 : 1400000000;
    Value value = richValue(when);
    auto back = fnd::readPropertyList(fnd::writePropertyList(value, GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value);
    EXPECT_EQ(fnd::jsonText(*back), fnd::jsonText(value)); // key order kept
    EXPECT_TRUE(fnd::isData((*back)["data"]));
    EXPECT_DOUBLE_EQ(fnd::dateSeconds((*back)["when"]), when);
}

TEST_P(PropertyListFormatTest, LeavesOutNullsAndWritesNothingForANullRoot)
{
    // A dropped null leaves no gap: the key "gone" vanishes and the three-element list becomes
    // just "x". A null root has nothing to stand for it, so the writer returns no bytes at all.
    Value value = {{"kept", 1}, {"gone", nullptr}, {"list", Value::array({nullptr, "x", nullptr})}};
    auto back = fnd::readPropertyList(fnd::writePropertyList(value, GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (Value {{"kept", 1}, {"list", Value::array({"x"})}}));
    EXPECT_TRUE(fnd::writePropertyList(Value(nullptr), GetParam()).empty());
}

TEST_P(PropertyListFormatTest, KeepsUidsAndTurnsHugeUnsignedIntoReal)
{
    // A UID travels as a dictionary whose one key is CF$UID and must come back in that same form.
    // The largest unsigned value lies above the signed 64-bit range, so it returns as a real; the
    // nearest double to 18446744073709551615 is 2^64, hence the comparison as doubles.
    Value value = {{"ref", {{"CF$UID", 3}}}, {"huge", std::numeric_limits<std::uint64_t>::max()}};
    auto back = fnd::readPropertyList(fnd::writePropertyList(value, GetParam()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)["ref"], (Value {{"CF$UID", 3}}));
    EXPECT_TRUE((*back)["huge"].is_number_float());
    EXPECT_DOUBLE_EQ((*back)["huge"].get<double>(), 18446744073709551615.0);
}

// The generator names the instances Xml and Binary; without it GoogleTest would number them 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormatTest, testing::Values(PlistFormat::Xml, PlistFormat::Binary),
                         [](const auto& info) { return info.param == PlistFormat::Xml ? "Xml" : "Binary"; });

TEST(PropertyListTest, WritesTheRequestedFormat)
{
    Value value = {{"a", 1}};
    EXPECT_TRUE(textOf(fnd::writePropertyList(value, PlistFormat::Binary)).starts_with("bplist00"));
    std::string xml = textOf(fnd::writePropertyList(value, PlistFormat::Xml));
    EXPECT_TRUE(xml.starts_with("<?xml"));
    EXPECT_NE(xml.find("<key>a</key>"), std::string::npos);
}

TEST(PropertyListTest, ReadsAPackageCodeTable)
{
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict><key>01</key><string>全职</string></dict>
	<dict><key>02</key><string>兼职 &amp; 实习</string></dict>
	<dict><key>count</key><integer>-12</integer><key>rate</key><real>1.5</real><key>on</key><true/></dict>
	<dict><key>at</key><date>2014-05-21T09:30:00Z</date><key>raw</key><data>AAEC</data></dict>
</array>
</plist>
)";
    auto table = fnd::readPropertyList(bytesOf(xml));
    ASSERT_TRUE(table.has_value());
    ASSERT_TRUE(table->is_array());
    // Asserted before any row is indexed, so a short table ends the test here.
    ASSERT_EQ(table->size(), 4u);
    EXPECT_EQ((*table)[0], (Value {{"01", "全职"}}));
    EXPECT_EQ((*table)[1]["02"], "兼职 & 实习");
    EXPECT_EQ((*table)[2], (Value {{"count", -12}, {"rate", 1.5}, {"on", true}}));
    // Dates are counted in seconds from 1970 in UTC: 2014-05-21T09:30:00Z is 1400664600. On the
    // next line the base64 text AAEC decodes to the bytes 0, 1, 2.
    EXPECT_EQ(fnd::dateSeconds((*table)[3]["at"]), 1400664600);
    EXPECT_EQ(fnd::dataBytes((*table)[3]["raw"]), (fnd::Bytes {0, 1, 2}));
}

TEST(PropertyListTest, RefusesBytesThatAreNoPropertyList)
{
    fnd::Bytes binary = fnd::writePropertyList(richValue(0), PlistFormat::Binary);
    // Half the file still opens with the right magic but has lost the 32-byte trailer at its end,
    // which a reader needs to find the objects.
    fnd::Bytes truncated(binary.begin(), binary.begin() + static_cast<std::ptrdiff_t>(binary.size() / 2));
    const fnd::Bytes cases[] = {
        {},
        bytesOf("hello"),
        bytesOf("{\"a\": 1}"),
        bytesOf("bplist00 and then nonsense of some length"),
        truncated,
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(fnd::readPropertyList(bytes).has_value()) << textOf(bytes);
}

// Each form is measured before libplist reads it: its binary reader recurses once per level and
// copies a shared container at every reference to it.
TEST(PropertyListTest, RefusesNestingBeyondLimit)
{
    using foundation_testing::nestedBinaryContainers;
    using foundation_testing::nestedXmlArrays;
    // The reads column is the expected outcome. The binary limit is pinned exactly, with 513
    // levels read and 514 refused, while XML is sampled on either side of its limit. The shared
    // cases show that depth is not the only measure: 20 levels is shallow, but two references at
    // each level unfold to 2^20 = 1,048,576 copies, whereas 12 levels give 4,096 and are read.
    const struct {
        const char* name;
        fnd::Bytes bytes;
        bool reads;
    } cases[] = {
        { "XML, 100 levels", nestedXmlArrays(100), true },
        { "XML, 600 levels", nestedXmlArrays(600), false },
        { "XML, 100,000 levels", nestedXmlArrays(100000), false },
        { "binary, 513 levels", nestedBinaryContainers(513), true },
        { "binary, 514 levels", nestedBinaryContainers(514), false },
        { "binary, 100,000 levels", nestedBinaryContainers(100000), false },
        { "binary dictionaries, 100 levels", nestedBinaryContainers(100, 1, true), true },
        { "binary dictionaries, 100,000 levels", nestedBinaryContainers(100000, 1, true), false },
        { "binary, 20 levels each shared twice (2^20 copies)", nestedBinaryContainers(20, 2), false },
        { "binary, 12 levels each shared twice (4,096 copies)", nestedBinaryContainers(12, 2), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::readPropertyList(c.bytes).has_value(), c.reads) << c.name;
}

// Inputs a fuzzer found, each once a crash or a value that did not read back as written.
TEST(PropertyListTest, FoundInputsReadAsTheyAreWrittenAndNeverAbort)
{
    using namespace std::string_view_literals;
    // An empty read means that the bytes must be refused. The bytes are a string_view built with
    // the sv suffix because many of them contain NULs, at which a plain C string would end.
    struct Case {
        const char* name;
        std::string_view bytes;
        std::optional<Value> read;
    };
    // The expected dates show the range that can be written: a signed 32-bit count of seconds
    // around 2001, which is 978307200 in Unix time. A date further out is moved to the nearer end,
    // so 1000000000000 becomes 978307200 + 2147483647 = 3125790847. In the last case 10000.2 lies
    // 978297199.8 s before 2001; cutting that to 978297199 gives 10001.
    const Case cases[] = {
        // libplist asserts on a key with a NUL: refused before it reads
        {"key holding a NUL", "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x53\x61\x00\x62\x10\x01\x08\x0b\x0f\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x11"sv,
         std::nullopt},
        {"date 5.3 s before 2001", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x33\xc0\x15\x33\x33\x33\x33\x33\x33\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13"sv,
         Value::array({fnd::makeDate(978307200 - 5.3)})},
        {"date whose microsecond libplist cannot write", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x33\x41\xba\xaf\x3c\x64\x61\x74\x61\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13"sv,
         Value::array({fnd::makeDate(978307200 + 447691876.380681)})},
        {"date before 2001 written a microsecond late", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x33\xc0\xe1\x01\x00\x20\x61\x00\x00\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13"sv,
         Value::array({fnd::makeDate(978307200 - 34824.003952)})},
        {"date before the earliest that is written", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x33\xc1\xe0\x00\x00\x00\x1f\xff\xfe\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13"sv,
         Value::array({fnd::makeDate(978307200.0 + std::numeric_limits<std::int32_t>::min())})},
        {"text with a bad byte", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x54\x61\xff\x63\x64\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0f"sv,
         Value::array({"a\uFFFDcd"})},
        {"text holding a NUL", "\x62\x70\x6c\x69\x73\x74\x30\x30\xa1\x01\x53\x61\x00\x62\x08\x0a\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0e"sv,
         Value::array({"a"})},
        // a dictionary in the form of a date is the date, as far as it can be written
        {"dictionary in the form of a far date", "<plist version=\"1.0\"><dict><key>$date</key><real>1000000000000.0</real></dict></plist>"sv,
         fnd::makeDate(978307200.0 + std::numeric_limits<std::int32_t>::max())},
        // XML keeps whole seconds (cut toward 2001), so the date an XML list holds has none
        {"dictionary in the form of a date with a fraction, in XML", "<plist version=\"1.0\"><dict><key>$date</key><real>10000.2</real></dict></plist>"sv,
         fnd::makeDate(10001.0)},
    };
    for (const auto& c : cases) {
        auto read = fnd::readPropertyList(fnd::Bytes(c.bytes.begin(), c.bytes.end()));
        // Asserted, not just expected, because the lines below dereference both optionals. A
        // refused input has nothing more to compare and moves on to the next case.
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.name;
        if (!read)
            continue;
        // Most cases wrap their value in a one-element array, so the element is taken out before
        // choosing how to compare it.
        const bool list = c.read->is_array();
        const Value& wanted = list ? (*c.read)[0] : *c.read;
        const Value& found = list ? (*read)[0] : *read;
        if (fnd::isDate(wanted)) {
            // The tolerance covers rounding to microseconds on the way in. The round trips below
            // compare exactly, because a date that has been read once must no longer change.
            EXPECT_NEAR(fnd::dateSeconds(found), fnd::dateSeconds(wanted), 2e-6) << c.name;
        } else {
            EXPECT_EQ(found, wanted) << c.name;
        }
        // binary keeps microseconds; XML keeps whole seconds, so only a date without them
        EXPECT_EQ(fnd::readPropertyList(fnd::writePropertyList(*read, PlistFormat::Binary)), read) << c.name;
        // A date 5.3 s before 2001 has a fraction and skips the XML trip, while one moved to the
        // end of the range is whole and takes it.
        if (!fnd::isDate(found) || fnd::dateSeconds(found) == std::floor(fnd::dateSeconds(found))) {
            EXPECT_EQ(fnd::readPropertyList(fnd::writePropertyList(*read, PlistFormat::Xml)), read) << c.name;
        }
    }
}

} // namespace

namespace {

Value uidValue(std::uint64_t number)
{
    return {{"CF$UID", number}};
}

// No two elements are equal, so the writer cannot share any of them and the number of objects
// grows with count.
Value distinctIntegers(int count)
{
    Value list = Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back(i);
    return list;
}

// The opposite of distinctIntegers: many references to equal elements, which the writer may store
// once.
Value sequence(int count, const Value& element)
{
    Value list = Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back(element);
    return list;
}

Value manyKeys(int count)
{
    Value dict = Value::object();
    // Every third value is the same text, so with 20 keys seven of them (0, 3, up to 18) share it
    // while the others hold distinct integers.
    for (int i = 0; i < count; ++i)
        dict["key" + std::to_string(i)] = i % 3 == 0 ? Value("shared") : Value(i);
    return dict;
}

// A value of every kind, nested, drawn from a seeded generator: texts from a small alphabet (so
// that equal texts and keys repeat), numbers of every width and sign.
Value drawn(std::mt19937_64& random, int depth)
{
    static const char* const kPieces[] = {"a", "b", "中", "😀", "é", " ", "key"};
    // Joins zero to four pieces, so empty texts and empty keys occur too.
    const auto text = [&] {
        std::string made;
        for (auto n = random() % 5; n > 0; --n)
            made += kPieces[random() % std::size(kPieces)];
        return made;
    };
    // Past depth 3 the choice is limited to cases 0 to 5, the kinds that hold no children, which
    // ends the recursion. Containers must therefore stay the last cases; a new scalar kind needs a
    // number below theirs and both moduli raised.
    switch (random() % (depth > 3 ? 6 : 8)) {
    case 0:
        return random() % 2 == 0;
    case 1: {
        // The shift of 1 to 63 bits varies the width of the number and clears the top bit, so the
        // cast cannot turn negative and the negation below cannot overflow.
        auto number = static_cast<std::int64_t>(random() >> (1 + random() % 63));
        return random() % 2 ? number : -number;
    }
    case 2:
        // Half the draws are multiples of 0.5 from 0 to 4, which repeat often and so exercise
        // sharing; the others are large and rarely equal.
        return random() % 2 ? 0.5 * double(random() % 9) : double(random()) / 3.0;
    case 3:
        return text();
    case 4:
        // Never empty: libplist's output for a tree with empty data beside other objects of no
        // bytes varies from one call to the next on the same tree, now and then leaving out the
        // empty data for one of those. The fixed cases hold empty data alone.
        return fnd::makeData(fnd::Bytes(1 + random() % 19, std::uint8_t(random())));
    case 5:
        // Dates fall within about 142,857,143 s, some four and a half years, either side of 2001.
        // Dividing by 7 gives most of them a fraction that has no exact binary form.
        return random() % 2 ? fnd::makeDate(978307200.0 + double(std::int64_t(random() % 2000000000) - 1000000000) / 7)
                            : uidValue(random() % 100000);
    case 6: {
        Value list = Value::array();
        for (auto n = random() % 18; n > 0; --n)
            list.push_back(drawn(random, depth + 1));
        return list;
    }
    default: {
        Value dict = Value::object();
        // A key drawn twice overwrites its earlier value, so the dictionary can end up with fewer
        // members than were drawn.
        for (auto n = random() % 18; n > 0; --n)
            dict[text()] = drawn(random, depth + 1);
        return dict;
    }
    }
}

// Stored files must stay byte for byte what libplist wrote from its own tree of the value.
TEST(BinaryPropertyListWriterTest, WritesTheBytesLibplistWrites)
{
    // These 16 units take 48 bytes in UTF-8, so a length counted in bytes would show up as a
    // difference.
    const std::string nonAscii15 = "中文中文中文中文中文中文中文中文"; // 16 UTF-16 units
    struct Case {
        const char* name;
        Value value;
    };
    // The sizes sit where the encoding changes. A length up to 14 fits in the marker byte, while
    // 15 and more need an integer after it, which itself widens past 255 and 65535. Lists of 300
    // and 70,000 distinct integers push object numbers beyond one and then two bytes; 70,000
    // references to one text keep the object count low, so the two effects are tested apart. Texts
    // with a NUL pass an explicit length, or the constructor would stop at it.
    const Case cases[] = {
        {"empty dictionary", Value::object()},
        {"empty array", Value::array()},
        {"bare scalars", Value::array({0, true, false, "", 0.5})},
        {"integer widths", Value::array({0, 1, 255, 256, 65535, 65536, 16777215, 16777216, 4294967295LL, 4294967296LL,
                                         std::numeric_limits<std::int64_t>::max()})},
        {"negative integers", Value::array({-1, -255, -65536, std::numeric_limits<std::int64_t>::min()})},
        {"unsigned above the signed range", Value::array({std::numeric_limits<std::uint64_t>::max(), 18446744073709551ULL})},
        {"reals", Value::array({0.5, 0.1, 0.0, -0.0, 1e300, 1e-50, 3.4028234663852886e38, -2.75,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})},
        {"texts at marker edges", Value::array({"", "a", std::string(14, 'x'), std::string(15, 'x'), std::string(255, 'y'),
                                                std::string(256, 'y'), std::string(65536, 'z')})},
        {"non-ASCII texts", Value::array({"é", "中文", "😀 and 👨‍👩‍👧", nonAscii15, std::string(300, 'a') + "中"})},
        {"texts cut at a NUL", Value::array({std::string("a\0b", 3), "a", std::string("\0", 1)})},
        {"bytes that are no UTF-8", Value::array({"a\xff" "b", "x\xe4\xb8", "\xc3", "\xf0\x9f\x98"})},
        {"data", Value::array({fnd::makeData({}), fnd::makeData(fnd::Bytes(14, 1)), fnd::makeData(fnd::Bytes(15, 2)),
                               fnd::makeData(fnd::Bytes(300, 3))})},
        {"dates", Value::array({fnd::makeDate(1400000000.5), fnd::makeDate(978307200 - 5.3), fnd::makeDate(0),
                                fnd::makeDate(978307200 - 0.25), fnd::makeDate(1e12), fnd::makeDate(-1e12)})},
        {"UIDs", Value::array({uidValue(0), uidValue(255), uidValue(300), uidValue(70000), uidValue(4294967297ULL)})},
        {"equal values shared", Value::array({"x", "x", 1, 1, true, true, 0.5, 0.5, fnd::makeDate(10), fnd::makeDate(10),
                                              uidValue(2), uidValue(2), Value {{"x", "x"}}, Value {{"x", Value::array({"x"})}}})},
        {"nulls left out", Value {{"a", nullptr}, {"b", Value::array({nullptr, 1, nullptr})}, {"c", 2}}},
        {"keys equal once cut at a NUL", Value {{std::string("k\0one", 5), 1}, {"j", 2}, {"k", 3}, {std::string("k\0two", 5), nullptr}}},
        {"nested", Value {{"a", Value {{"b", Value::array({Value::array({Value::object()}), Value {{"c", 1}}})}}}}},
        {"15 and more elements and pairs", Value {{"list", distinctIntegers(15)}, {"dict", manyKeys(20)}}},
        {"more than 255 objects", distinctIntegers(300)},
        {"more than 65535 objects", distinctIntegers(70000)},
        {"more than 65535 references to few objects", sequence(70000, "same")},
        {"a rich dictionary", richValue(1400000000.5)},
    };
    // Comparing bytes instead of values also covers NaN, which never equals itself, and inputs
    // that do not read back as they were given, such as nulls and texts cut at a NUL.
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::writePropertyList(c.value, PlistFormat::Binary), fnd::writeBinaryPropertyListThroughLibplist(c.value))
            << c.name;
    }
    // The fixed seed draws the same sequence on each run, so the index in a failure message leads
    // back to the same value. Adding or removing a draw in the generator changes the values that
    // follow.
    std::mt19937_64 random(82);
    for (int i = 0; i < 300; ++i) {
        Value value = drawn(random, 0);
        // Stops at the first mismatch, since the message prints the whole drawn tree.
        ASSERT_EQ(fnd::writePropertyList(value, PlistFormat::Binary), fnd::writeBinaryPropertyListThroughLibplist(value))
            << "drawn value " << i << ": " << fnd::jsonText(value);
    }
}

TEST(BinaryPropertyListWriterTest, WritesLongFilesWithWideOffsetsAsLibplistDoes)
{
    // Offsets past 16 MiB take 4 bytes (3 below), the size of a text past 65535 a 4-byte integer.
    Value value = Value::array({fnd::makeData(fnd::Bytes(17u << 20, 7)), std::string(70000, 'q'), 1});
    fnd::Bytes written = fnd::writePropertyList(value, PlistFormat::Binary);
    // The last 32 bytes are the trailer, whose byte 6 holds the width of an offset. The data is 17
    // << 20 = 17,825,792 bytes, more than the 16,777,216 that three bytes can address, so the
    // width must be 4. This check proves that the input really reaches the wide case before the
    // output is compared with libplist's.
    EXPECT_EQ(written[written.size() - 32 + 6], 4);
    EXPECT_EQ(written, fnd::writeBinaryPropertyListThroughLibplist(value));
    EXPECT_EQ(fnd::readPropertyList(written), value);
}

TEST(BinaryPropertyListWriterTest, WritesADictionaryOfMembersAsTheDictionaryHoldingThem)
{
    const Value list = distinctIntegers(400);
    const Value record = richValue(1400000000.5);
    const Value none;
    // Members are passed by address, so the Values must stay alive until the call returns. The
    // null one must disappear as a null in a dictionary does, which is why whole has no "none"
    // key; the order of the members is the order of the keys.
    std::vector<std::pair<std::string, const Value*>> members = {{"list", &list}, {"record", &record}, {"none", &none}};
    const Value whole = {{"list", list}, {"record", record}};
    fnd::Bytes written = fnd::writePropertyListDictionary(members, PlistFormat::Binary);
    EXPECT_EQ(written, fnd::writeBinaryPropertyListThroughLibplist(whole));
    EXPECT_EQ(fnd::readPropertyList(written), whole);
}

TEST(BinaryPropertyListWriterTest, ReadsBackWhatItWrites)
{
    // Each value here can be stored without loss, so plain equality holds: there are no nulls, no
    // NaN and no text with a NUL or broken UTF-8. The 70,000 integers and 300 keys take the reader
    // through wide object references as well.
    const Value values[] = {
        Value::object(),
        Value::array({0, -1, 255, 65536, 16777215, std::numeric_limits<std::int64_t>::min(), 0.1, 0.5, true, false}),
        Value::array({"", "x", "x", "中文", "😀", std::string(70000, 'q'), fnd::makeData({}), fnd::makeData({1, 2})}),
        Value {{"ref", uidValue(300)}, {"when", fnd::makeDate(1400000000.5)}, {"nested", {{"a", Value::array({Value::object()})}}}},
        distinctIntegers(70000),
        manyKeys(300),
    };
    for (const Value& value : values)
        EXPECT_EQ(fnd::readPropertyList(fnd::writePropertyList(value, PlistFormat::Binary)), value) << fnd::jsonText(value);
}

} // namespace
