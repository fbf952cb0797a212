/*
 * Checks the shared helpers: user defaults, JSON, salary and date texts, the password rule,
 * look-ups in package lists, pictures, and files in the sandbox. Most tests follow one pattern:
 * the fixture writes a list or picture into the test package, a helper is called by name, and both
 * the good result and the answer for missing or damaged input are compared. That answer differs by
 * helper, being an empty string, a null value, no value or false, and callers depend on the
 * difference. Storage tests reopen the defaults to see what was really written, not what is still
 * in memory.
 */
#include "core/Common.h"
#include "core/ImageExtras.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class CommonTest : public testing::Test {
protected:
    // Replaces the whole file in one step, unlike the stream used in the city list test, which
    // writes over the existing one.
    void writePackageFile(const std::string& fileName, const fnd::Bytes& bytes)
    {
        ASSERT_TRUE(files.writeAtomically(testing_support::packageDir() / fileName, bytes));
    }

    void writePackageList(const std::string& name, const fnd::Value& value)
    {
        writePackageFile(name + ".plist", fnd::writePropertyList(value, fnd::PlistFormat::Xml));
    }

    // What a process started afresh on the same sandbox would find.
    fnd::UserDefaults& reopenDefaults()
    {
        // Dropping the shared instance also drops changes not yet written, so the next one holds
        // only what storage had.
        fnd::UserDefaults::resetStandard();
        return fnd::UserDefaults::standard();
    }

    // Gives empty bytes when encoding fails, which then shows up as a picture that does not load.
    static fnd::Bytes pngBytes(gfx::Size size)
    {
        auto png = gfx::Image::filled(gfx::Color::fromRgb255(200, 30, 30), size).pngData();
        return png ? *png : fnd::Bytes();
    }

    fnd::FileManager& files = fnd::FileManager::defaultManager();
};

TEST_F(CommonTest, SettersReachStorageWhenTheirRunLoopTurnEnds)
{
    Common::setStringToUserDefaultsWithKey("你好", "text");
    Common::setBoolToUserDefaultsWithKey(true, "flag");
    Common::setInterToUserDefaultsWithKey(-42, "integer");
    Common::setFloatToUserDefaultsWithKey(1.5f, "float");
    Common::setDoubleToUserDefaultsWithKey(2.25, "double");
    Common::setObjectToUserDefaultsWithKey({ { "cityCode", "9000000000" }, { "cityName", "全国" } }, "city");
    // The setters leave the writing to the end of the run loop turn; reopening the defaults before
    // that could miss the values.
    testing_support::runUntilIdle();

    auto& stored = reopenDefaults();
    EXPECT_EQ(stored.stringForKey("text"), "你好");
    EXPECT_TRUE(Common::boolFromUserDefaults("flag"));
    EXPECT_EQ(Common::integerFromUserDefaults("integer"), -42);
    EXPECT_EQ(Common::floatFromUserDefaults("float"), 1.5f);
    EXPECT_EQ(Common::doubleFromUserDefaults("double"), 2.25);
    EXPECT_EQ(fnd::stringValue(Common::objectFromUserDefaults("city")["cityName"]), "全国");

    // Storing null removes the key instead of keeping a null under it.
    Common::setObjectToUserDefaultsWithKey(nullptr, "city");
    testing_support::runUntilIdle();
    EXPECT_TRUE(reopenDefaults().objectForKey("city") == std::nullopt);
}

TEST_F(CommonTest, ReadingKeysThatAreAbsentOrOfAnotherKind)
{
    EXPECT_EQ(Common::stringFromUserDefaults("missing"), std::nullopt);
    EXPECT_FALSE(Common::boolFromUserDefaults("missing"));
    // Each kind has its own answer for a missing key: no value for text, false for a flag and null
    // for an object.
    EXPECT_TRUE(Common::objectFromUserDefaults("missing").is_null());

    Common::setInterToUserDefaultsWithKey(2000, "number");
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ "a" }), "list");
    // A number converts to text, but a list does not and reads as if no text were there.
    EXPECT_EQ(Common::stringFromUserDefaults("number"), "2000");
    EXPECT_EQ(Common::stringFromUserDefaults("list"), std::nullopt);
}

TEST_F(CommonTest, RemovingTakesEffectInMemoryAtOnceAndInStorageAtTheNextSynchronize)
{
    Common::setStringToUserDefaultsWithKey("1001", "userId");
    testing_support::runUntilIdle();
    // Unlike the setters, removal does not bring about a write of its own.
    Common::removeAnyFromUserDefaults("userId");
    EXPECT_EQ(Common::stringFromUserDefaults("userId"), std::nullopt);

    // A crash now finds the key still stored.
    EXPECT_EQ(reopenDefaults().stringForKey("userId"), "1001");

    // Reopening brought the key back from storage, so it has to be removed again, this time
    // followed by an explicit synchronize.
    Common::removeAnyFromUserDefaults("userId");
    ASSERT_TRUE(fnd::UserDefaults::standard().synchronize());
    testing_support::runUntilIdle();
    EXPECT_EQ(reopenDefaults().objectForKey("userId"), std::nullopt);
}

TEST_F(CommonTest, JsonText)
{
    fnd::Value reply = Common::jsonValue(std::string(R"({"respCode":2000,"list":[1,"二"]})"));
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["list"][1], "二");
    EXPECT_TRUE(Common::jsonValue(std::string("[]")).is_array());

    // Nothing, empty text, cut-off JSON and markup all give null, and so does "123": a bare number
    // is valid JSON but neither an object nor a list.
    for (const std::optional<std::string>& text : { std::optional<std::string>(), std::optional<std::string>(""),
                                                    std::optional<std::string>("{\"a\":"),
                                                    std::optional<std::string>("<html>"),
                                                    std::optional<std::string>("123") })
        EXPECT_TRUE(Common::jsonValue(text).is_null()) << text.value_or("(nothing)");

    // Keys keep the order they were given in, b before a, and Chinese characters are written as
    // they are, not escaped.
    EXPECT_EQ(Common::jsonString({ { "b", 1 }, { "a", "中" } }), R"({"b":1,"a":"中"})");
    EXPECT_EQ(Common::jsonString(nullptr), std::nullopt);
}

TEST_F(CommonTest, SalaryText)
{
    struct Case {
        int minimum;
        int maximum;
        const char* text;
    };
    // Zero means that this end of the range is not set, and two zeros give "面议". Only zero counts
    // as unset: -1 is treated as a real minimum and printed.
    for (const Case& c : { Case { 3000, 5000, "3000-5000元/月" }, Case { 0, 5000, "5000元以下/月" },
                           Case { 3000, 0, "3000元以上/月" }, Case { 0, 0, "面议" },
                           Case { -1, 0, "-1元以上/月" } })
        EXPECT_EQ(Common::getSalaryDescAnd(c.minimum, c.maximum), c.text) << c.minimum << " " << c.maximum;
}

TEST_F(CommonTest, FormatDate)
{
    EXPECT_EQ(Common::formatDate("2015-03-07"), "2015年03月");
    EXPECT_EQ(Common::formatDate("1999-12-31"), "1999年12月");
    // The whole text must be a valid year-month-day date. Month 13, a missing day or a time after
    // the date gives no value, not a partly read one.
    for (const char* text : { "", "2015/03/07", "2015-03", "2015-13-01", "2015-03-07 10:00:00", "昨天" })
        EXPECT_EQ(Common::formatDate(text), std::nullopt) << text;
}

TEST_F(CommonTest, ResumeDatesReadInTheirFourForms)
{
    struct Case {
        const char* text;
        std::optional<std::string> shown;
    };
    // A day is accepted but dropped, and a single-digit month is padded, so "2013年5月" becomes
    // "2013年05月". A year alone needs its 年 and four digits: "2012年" passes, while "2013" and "12年"
    // do not.
    for (const Case& c : {
             Case { "2013-05-01", "2013年05月" },
             Case { "2013-05", "2013年05月" },
             Case { "2013年05月", "2013年05月" },
             Case { "2013年5月", "2013年05月" },
             Case { "2012年", "2012年" },
             Case { "", std::nullopt },
             Case { "2013", std::nullopt },
             Case { "13-05", std::nullopt },
             Case { "2013-13", std::nullopt },
             Case { "2013-05-01 10:00:00", std::nullopt },
             Case { "2013/05/01", std::nullopt },
             Case { "12年", std::nullopt },
             Case { "至今", std::nullopt },
         })
        EXPECT_EQ(Common::readResumeDate(c.text), c.shown) << c.text;
}

TEST_F(CommonTest, PasswordRule)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The accepted texts have 6 to 16 characters, counted as characters and not bytes, and mix at
    // least two of letters, digits and symbols. One character outside the allowed set refuses the
    // whole text: a space, a Chinese character, a full-width digit, a trailing newline or a stray
    // byte that is not UTF-8.
    for (const Case& c : {
             Case { "abc123", true },
             Case { "abc!@#", true },
             Case { "123456!", true },
             Case { "a1¥b2€c", true },
             Case { "abcdefghijklmn¥€", true }, // 16 characters, 20 bytes
             Case { "a\\\"`'~|", true },
             Case { "£•_+=ab", true },
             Case { "123456", false },
             Case { "abcdef", false },
             Case { "!@#$%^", false },
             Case { "¥€£•¥€", false },
             Case { "ab12c", false },
             Case { "abcdefgh123456789", false },
             Case { "abcdefghijklmn¥€1", false },
             Case { "", false },
             Case { "abc 123", false },
             Case { "abc中123", false },
             Case { "abc123、", false },
             Case { "abc１２３", false },
             Case { "abc123\n", false },
             Case { "abc12\xff", false },
         })
        EXPECT_EQ(Common::validatePassword(c.text), c.accepted) << c.text;
}

TEST_F(CommonTest, TrimmingSpacesAndTabsOnly)
{
    EXPECT_EQ(Common::getStringOfNoKongGe(" \t张 三\t "), "张 三");
    // Trimming works from both ends and stops at the first character that is neither space nor
    // tab. Here that is the newline, so both newlines stay.
    EXPECT_EQ(Common::getStringOfNoKongGe(" \n张三\n "), "\n张三\n");
    EXPECT_EQ(Common::getStringOfNoKongGe(" \t "), "");
}

// Adds a small city list covering the shapes the look-ups must cope with: a row without a code, a
// province with cities, one with no city list and one whose list is empty.
class CityListTest : public CommonTest {
protected:
    void SetUp() override
    {
        writePackageList("CityCode", fnd::Value::array({
                                         { { "cityCode", "9000000000" }, { "cityName", "全国" }, { "level", 0 } },
                                         { { "cityName", "无代码" }, { "level", 1 } },
                                         { { "cityCode", "4400000000" }, { "cityName", "广东省" }, { "level", 1 },
                                           { "cityList", fnd::Value::array({
                                                             { { "cityCode", "4401000000" }, { "cityName", "广州市" } },
                                                             { { "cityCode", "4403000000" }, { "cityName", "深圳市" } },
                                                         }) } },
                                         { { "cityCode", "8100000000" }, { "cityName", "香港特别行政区" }, { "level", 1 } },
                                         { { "cityCode", "1100000000" }, { "cityName", "北京市" }, { "level", 1 },
                                           { "cityList", fnd::Value::array() } },
                                     }));
    }
};

TEST_F(CityListTest, NameByCodeAndShowType)
{
    struct Case {
        const char* code;
        int showType;
        const char* name;
    };
    // For a city, show type 1 gives its name alone, while 0 and 2 put the province in front. A
    // top-level entry gives just its own name. 4404000000 is not in the list, so the result is
    // empty and does not fall back to the province.
    for (const Case& c : {
             Case { "4400000000", 0, "广东省" },
             Case { "4400000000", 1, "广东省" },
             Case { "4403000000", 0, "广东省深圳市" },
             Case { "4403000000", 2, "广东省深圳市" },
             Case { "4403000000", 1, "深圳市" },
             Case { "8100000000", 1, "香港特别行政区" },
             Case { "1100000000", 0, "北京市" },
             Case { "9000000000", 1, "全国" },
             Case { "4404000000", 0, "" },
             Case { "", 0, "" },
         })
        EXPECT_EQ(Common::getCityNameByCodeShowType(c.code, c.showType), c.name) << c.code << " " << c.showType;
}

TEST_F(CityListTest, ProvinceByNameSearchesTheTopLevelOnly)
{
    fnd::Value province = Common::getCityItembyName("广东省");
    ASSERT_TRUE(province.is_object());
    EXPECT_EQ(province["cityCode"], "4400000000");
    EXPECT_EQ(province["cityList"].size(), 2u);
    // The city exists, but only inside a province's own list, which this search does not enter.
    EXPECT_TRUE(Common::getCityItembyName("深圳市").is_null());
    EXPECT_TRUE(Common::getCityItembyName("").is_null());
}

TEST_F(CityListTest, TheListIsReadOnceAndSharedUntilItsFileChanges)
{
    const fnd::Value& first = Common::getCityList();
    ASSERT_EQ(first.size(), 5u);
    const fnd::Value& again = Common::getCityList();
    // The same address shows that the second call returned the stored list and did not read the
    // file again.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again, first);
    writePackageList("CityCode", fnd::Value::array({ { { "cityCode", "4400000000" }, { "cityName", "广东" } } }));
    // The new size shows that the change was noticed without any call to refresh the list. The
    // references taken above are not used from here on.
    EXPECT_EQ(Common::getCityList().size(), 1u);
    EXPECT_EQ(Common::getCityNameByCodeShowType("4400000000", 0), "广东");

    // Written over in place, not replaced: the folder's names stay as they were.
    {
        const auto bytes = fnd::writePropertyList(fnd::Value::array({ { { "cityCode", "1100000000" }, { "cityName", "北京" } },
                                                                      { { "cityCode", "3100000000" }, { "cityName", "上海" } } }),
                                                  fnd::PlistFormat::Xml);
        // The stream lives in its own block so that it is closed, and its bytes are written out,
        // before the list is asked for again.
        std::ofstream file(testing_support::packageDir() / "CityCode.plist", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(Common::getCityList().size(), 2u);
    EXPECT_EQ(Common::getCityNameByCodeShowType("3100000000", 0), "上海");

    ASSERT_TRUE(files.removeItem(testing_support::packageDir() / "CityCode.plist"));
    // Once the file is gone the stored list must not be served any more; names become empty and
    // records null.
    EXPECT_TRUE(Common::getCityList().is_null());
    EXPECT_EQ(Common::getCityNameByCodeShowType("4400000000", 0), "");
    EXPECT_TRUE(Common::getCityItembyName("广东").is_null());
}

TEST_F(CommonTest, PackageListsThatAreMissingDamagedOrNoList)
{
    // A valid property list, but with a dictionary at the top. The list reader gives null for it,
    // just as for a missing or damaged file.
    writePackageList("Dictionary", { { "a", "甲" } });
    writePackageFile("Damaged.plist", { '<', '?', 'x', 'm', 'l' });
    EXPECT_TRUE(Common::getPlistData("Missing").is_null());
    EXPECT_TRUE(Common::getPlistData("Damaged").is_null());
    EXPECT_TRUE(Common::getPlistData("Dictionary").is_null());
    EXPECT_EQ(Common::getItemByCodeWithType("a", "Dictionary"), "");
    EXPECT_EQ(Common::getItemByCodeWithType("1", "Missing"), "");
    EXPECT_TRUE(Common::getPlistData("../package/Dictionary").is_null());
}

TEST_F(CommonTest, CodeTableLookUp)
{
    // Each row is a dictionary from code to name. Rows of another type are passed over, the first
    // match wins, so "2" gives "50-150人" and not "重复", and a number as the name is turned into
    // text.
    writePackageList("EntScale", fnd::Value::array({
                                     { { "1", "少于50人" }, { "2", "50-150人" } },
                                     "not a row",
                                     { { "2", "重复" }, { "3", "150-500人" } },
                                     { { "4", 500 } },
                                 }));
    struct Case {
        const char* code;
        const char* name;
    };
    for (const Case& c : { Case { "1", "少于50人" }, Case { "2", "50-150人" }, Case { "3", "150-500人" },
                           Case { "4", "500" }, Case { "-1", "" }, Case { "", "" } })
        EXPECT_EQ(Common::getItemByCodeWithType(c.code, "EntScale"), c.name) << c.code;
}

TEST_F(CommonTest, NamesFromDictionaryAndRecordLists)
{
    // This look-up takes a dictionary at the top level, the shape the list reader above refuses.
    writePackageList("Names", { { "a", "甲" }, { "n", 7 } });
    EXPECT_EQ(Common::getCodeNameWithKey("Names", "a"), "甲");
    EXPECT_EQ(Common::getCodeNameWithKey("Names", "n"), "7");
    EXPECT_EQ(Common::getCodeNameWithKey("Names", "b"), "");
    EXPECT_EQ(Common::getCodeNameWithKey("Missing", "a"), "");

    // Here each row is a record with key and value fields. The row without a key must not match
    // the empty code, and of two rows with the same key the first counts.
    writePackageList("Degree", fnd::Value::array({
                                   { { "value", "无代码" } },
                                   { { "key", "4" }, { "value", "本科" } },
                                   { { "key", "4" }, { "value", "重复" } },
                               }));
    EXPECT_EQ(Common::getGraduateNameByCode("4"), "本科");
    EXPECT_EQ(Common::getGraduateNameByCode(""), "");
    EXPECT_EQ(Common::getGraduateNameByCode("9"), "");
}

TEST_F(CommonTest, AppVersionFromThePackage)
{
    EXPECT_EQ(Common::getAppVersion(), "");
    writePackageFile("Info.plist", fnd::writePropertyList({ { "CFBundleVersion", "320" } }, fnd::PlistFormat::Xml));
    // The version is read through the main bundle, which is pointed at the test package only now
    // that the list is in place.
    fnd::Bundle::setMainPath(testing_support::packageDir());
    EXPECT_EQ(Common::getAppVersion(), "320");
}

TEST_F(CommonTest, PackagePictures)
{
    writePackageFile("ico_slc.png", pngBytes({ 13, 14 }));
    // Only the start of a PNG file: the picture is found but cannot be decoded, and the result is
    // null just as for a missing one.
    writePackageFile("broken.png", { 0x89, 'P', 'N', 'G' });
    auto image = Common::fileLoadPNGWithName("ico_slc");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (gfx::Size { 13, 14 }));
    EXPECT_EQ(Common::fileLoadPNGWithName("broken"), nullptr);
    EXPECT_EQ(Common::fileLoadPNGWithName("missing"), nullptr);
}

TEST_F(CommonTest, ScalingAPicture)
{
    auto picture = std::make_shared<gfx::Image>(gfx::Image::filled(gfx::Color::fromRgb255(0, 0, 255), { 100, 100 }, 2));

    // A target larger than the picture in either direction returns the very same object. 101
    // against a height of 100 is enough, even though the width would shrink.
    EXPECT_EQ(Common::imageWithImageScaledToSize(picture, { 200, 50 }), picture);
    EXPECT_EQ(Common::imageWithImageScaledToSize(picture, { 50, 101 }), picture);

    // The result has exactly the requested size in pixels and scale 1, whatever the source's
    // scale. Proportions are not kept: a square becomes 50 by 20.
    auto scaled = Common::imageWithImageScaledToSize(picture, { 50, 20 });
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->pixelWidth(), 50);
    EXPECT_EQ(scaled->pixelHeight(), 20);
    EXPECT_EQ(scaled->scale(), 1);
    EXPECT_EQ(scaled->colorAt(25, 10), gfx::Color::fromRgb255(0, 0, 255));

    EXPECT_EQ(Common::imageWithImageScaledToSize(nullptr, { 50, 20 }), nullptr);
    EXPECT_EQ(Common::imageWithImageScaledToSize(picture, { 0, 0 }), nullptr);
}

TEST_F(CommonTest, ScreenshotFile)
{
    fs::path path = Common::GetScrrenPath();
    EXPECT_EQ(path, fnd::Sandbox::documents() / "image.jpg");
    // Whoever writes it writes what its name says.
    saveSharePicture(0);
    const auto bytes = files.contents(path);
    ASSERT_TRUE(bytes);
    // Checked before the bytes are indexed below.
    ASSERT_GE(bytes->size(), 3u);
    // JPEG data starts with FF D8, so the content matches the .jpg ending of the path.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    EXPECT_TRUE(Common::removeItemAtPath(path));
    EXPECT_FALSE(files.fileExists(path));
    // A second removal finds nothing and reports false.
    EXPECT_FALSE(Common::removeItemAtPath(path));
}

TEST_F(CommonTest, FoldersInCachesNeverLeaveIt)
{
    EXPECT_TRUE(Common::createDir("avatars/small"));
    EXPECT_TRUE(files.isDirectory(fnd::Sandbox::caches() / "avatars" / "small"));
    // A folder that already exists counts as success, so the call can be repeated.
    EXPECT_TRUE(Common::createDir("avatars"));

    // Refused as a whole: an empty name, an absolute path, and any path with an empty, "." or ".."
    // part.
    for (const char* name : { "", "..", "../escaped", "avatars/../../escaped", "/tmp/escaped", "a//b", "./a" })
        EXPECT_FALSE(Common::createDir(name)) << name;
    EXPECT_FALSE(files.fileExists(fnd::Sandbox::library() / "escaped"));
    EXPECT_FALSE(files.fileExists(fnd::Sandbox::root() / "escaped"));
    // "a//b" and "./a" both begin by naming a folder a; its absence shows that a refused name
    // leaves nothing half made.
    EXPECT_FALSE(files.fileExists(fnd::Sandbox::caches() / "a"));

    ASSERT_TRUE(files.writeAtomically(fnd::Sandbox::caches() / "file", { 1 }));
    // A plain file already has this name, so no folder can be made there.
    EXPECT_FALSE(Common::createDir("file"));
}

TEST_F(CommonTest, PictureAtAnAddress)
{
    // The service below answers real requests, which take real time, so this test runs on the
    // system clock.
    testing_support::useSystemClock();
    loopback::LoopbackService service { testing_support::kTestCipherKey };
    ASSERT_TRUE(service.start());
    fnd::Bytes png = pngBytes({ 30, 20 });
    // Built from a begin and end pair because picture data contains zero bytes, at which a C
    // string would be cut off.
    service.onPath("/logo.png", loopback::Reply::raw(std::string(png.begin(), png.end()), "image/png"));
    service.onPath("/page", loopback::Reply::raw("<html></html>"));
    service.onPath("/gone.png", loopback::Reply::raw("", "text/plain", 404));

    Common common;
    auto picture = common.getImageFromURL(service.url("/logo.png"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), (gfx::Size { 30, 20 }));
    // A reply that is no picture, a 404 and an address with the file scheme all end in null, so
    // callers have one failure to handle.
    EXPECT_EQ(common.getImageFromURL(service.url("/page")), nullptr);
    EXPECT_EQ(common.getImageFromURL(service.url("/gone.png")), nullptr);
    EXPECT_EQ(common.getImageFromURL("file:///etc/hostname"), nullptr);
    service.stop();
}

} // namespace
