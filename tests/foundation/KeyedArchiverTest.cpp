#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "tests/foundation/HostilePropertyLists.h"

#include <gtest/gtest.h>

using fnd::KeyedArchiver;
using fnd::Value;

namespace {

Value uid(std::uint64_t n)
{
    return {{"CF$UID", n}};
}

Value classEntry(const std::vector<std::string>& classes)
{
    return {{"$classname", classes.front()}, {"$classes", classes}};
}

fnd::Bytes archiveOf(const Value& objects, std::uint64_t rootUid = 1)
{
    Value archive = {{"$version", 100000},
                     {"$archiver", "NSKeyedArchiver"},
                     {"$top", {{"root", uid(rootUid)}}},
                     {"$objects", objects}};
    return fnd::writePropertyList(archive, fnd::PlistFormat::Binary);
}

Value requestBody()
{
    return {{"servReqInfo", {{"clientType", "2"}, {"timeStamp", "20140521093512"}, {"version", 3}}},
            {"parameter", "Qk9EWQ=="},
            {"list", Value::array({1.5, true, "\u4E2D\u6587", Value::array(), Value::object()})},
            {"blob", fnd::makeData({0, 1, 2})},
            {"when", fnd::makeDate(1400000000.5)},
            {"nothing", nullptr}};
}

TEST(KeyedArchiverTest, ReadsBackWhatItWrote)
{
    for (const Value& value : {requestBody(), Value("alone"), Value(2000), Value::array(), Value(nullptr)}) {
        fnd::Bytes archive = KeyedArchiver::archivedData(value);
        auto back = KeyedArchiver::unarchive(archive);
        ASSERT_TRUE(back.has_value()) << value.dump();
        EXPECT_EQ(*back, value);
        EXPECT_EQ(fnd::jsonText(*back), fnd::jsonText(value)); // key order kept
    }
}

TEST(KeyedArchiverTest, WritesTheKeyedArchiveLayout)
{
    Value body = {{"name", "x"}, {"again", "x"}, {"items", Value::array({7, fnd::makeData({9})})}};
    fnd::Bytes archive = KeyedArchiver::archivedData(body);
    ASSERT_TRUE(std::string(archive.begin(), archive.end()).starts_with("bplist00"));
    auto plist = fnd::readPropertyList(archive);
    ASSERT_TRUE(plist.has_value());
    EXPECT_EQ((*plist)["$version"], 100000);
    EXPECT_EQ((*plist)["$archiver"], "NSKeyedArchiver");
    EXPECT_EQ((*plist)["$top"], (Value {{"root", uid(1)}}));

    const Value& objects = (*plist)["$objects"];
    const Value expected = Value::array({
        "$null",
        {{"NS.keys", Value::array({uid(2), uid(3), uid(4)})},
         {"NS.objects", Value::array({uid(5), uid(5), uid(6)})},
         {"$class", uid(10)}},
        "name",
        "again",
        "items",
        "x", // equal texts are stored once
        {{"NS.objects", Value::array({uid(7), uid(8)})}, {"$class", uid(9)}},
        7,
        fnd::makeData({9}),
        classEntry({"NSArray", "NSObject"}),
        classEntry({"NSDictionary", "NSObject"}),
    });
    EXPECT_EQ(objects, expected);
}

TEST(KeyedArchiverTest, ArchivesUnderAGivenKeyWithAStableLength)
{
    Value body = requestBody();
    fnd::Bytes archive = KeyedArchiver::archivedData(body, "mobileReqBody");
    EXPECT_EQ(KeyedArchiver::unarchive(archive, "mobileReqBody"), body);
    EXPECT_EQ(KeyedArchiver::unarchive(archive), std::nullopt);
    EXPECT_EQ(KeyedArchiver::archivedData(body, "mobileReqBody"), archive);

    Value longer = body;
    longer["parameter"] = std::string(100, 'Q');
    EXPECT_GT(KeyedArchiver::archivedData(longer, "mobileReqBody").size(), archive.size());
}

TEST(KeyedArchiverTest, ReadsMutableAndSetClasses)
{
    Value objects = Value::array({
        "$null",
        {{"NS.keys", Value::array({uid(2), uid(3), uid(4)})},
         {"NS.objects", Value::array({uid(5), uid(7), uid(9)})},
         {"$class", uid(11)}},
        "text",
        "bytes",
        "set",
        {{"NS.string", "mutable"}, {"$class", uid(6)}},
        classEntry({"NSMutableString", "NSString", "NSObject"}),
        {{"NS.data", fnd::makeData({1, 2})}, {"$class", uid(8)}},
        classEntry({"NSMutableData", "NSData", "NSObject"}),
        {{"NS.objects", Value::array({uid(2)})}, {"$class", uid(10)}},
        classEntry({"NSSet", "NSObject"}),
        classEntry({"NSMutableDictionary", "NSDictionary", "NSObject"}),
    });
    auto value = KeyedArchiver::unarchive(archiveOf(objects));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, (Value {{"text", "mutable"}, {"bytes", fnd::makeData({1, 2})}, {"set", Value::array({"text"})}}));
}

TEST(KeyedArchiverTest, RefusesBrokenOrHostileArchives)
{
    const Value dictionaryClass = classEntry({"NSDictionary", "NSObject"});
    const Value arrayClass = classEntry({"NSArray", "NSObject"});
    const struct {
        const char* name;
        fnd::Bytes bytes;
    } cases[] = {
        {"not a property list", {'n', 'o'}},
        {"100,000 nested arrays", foundation_testing::nestedBinaryContainers(100000)},
        {"no archiver", fnd::writePropertyList(Value {{"$objects", Value::array({"$null", "x"})}},
                                               fnd::PlistFormat::Binary)},
        {"nil root", archiveOf(Value::array({"$null"}), 0)},
        {"root out of range", archiveOf(Value::array({"$null"}), 5)},
        {"reference out of range",
         archiveOf(Value::array({"$null", {{"NS.objects", Value::array({uid(9)})}, {"$class", uid(2)}}, arrayClass}))},
        {"array that contains itself",
         archiveOf(Value::array({"$null", {{"NS.objects", Value::array({uid(1)})}, {"$class", uid(2)}}, arrayClass}))},
        {"unknown class",
         archiveOf(Value::array({"$null", {{"name", "x"}, {"$class", uid(2)}}, classEntry({"JobRecord", "NSObject"})}))},
        {"key that is no text",
         archiveOf(Value::array({"$null",
                                 {{"NS.keys", Value::array({uid(2)})}, {"NS.objects", Value::array({uid(2)})}, {"$class", uid(3)}},
                                 7,
                                 dictionaryClass}))},
        {"keys and objects of different counts",
         archiveOf(Value::array({"$null",
                                 {{"NS.keys", Value::array({uid(2)})}, {"NS.objects", Value::array()}, {"$class", uid(3)}},
                                 "k",
                                 dictionaryClass}))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyedArchiver::unarchive(c.bytes), std::nullopt) << c.name;
}

TEST(KeyedArchiverTest, RefusesAnArchiveThatExpandsFarBeyondItsSize)
{
    // Each array holds the next one twice: 40 levels would expand to 2^40 texts.
    Value objects = Value::array({"$null"});
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        auto next = static_cast<std::uint64_t>(i + 2);
        objects.push_back({{"NS.objects", Value::array({uid(next), uid(next)})}, {"$class", uid(levels + 2)}});
    }
    objects.push_back(std::string(1000, 'x'));
    objects.push_back(classEntry({"NSArray", "NSObject"}));
    EXPECT_EQ(KeyedArchiver::unarchive(archiveOf(objects)), std::nullopt);
}

} // namespace
