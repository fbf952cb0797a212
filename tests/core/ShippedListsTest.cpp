/*
 * Guards the property lists that ship with the program, reading them through the same Common
 * lookups that return cities, codes and names. The fixture first copies eleven lists into the
 * test's package, so the lookups find real data. The tests then check structure row by row, such
 * as code formats, uniqueness and links between tables, and pin a few individual entries. A
 * failure normally means a list was edited in a way its readers do not expect.
 */
#include "core/Common.h"

#include "platform/foundation/FileManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// The property lists in the repository's resources/, copied into each test's package, checked
// for the shapes and codes the screens rely on.
class ShippedListsTest : public testing::Test {
protected:
    // A list that cannot be copied is a fatal failure here, so the test body does not run against
    // an incomplete package.
    void SetUp() override
    {
        for (const char* name : { "CityCode", "IndustryCode", "EntTypeCode", "EntScale", "WorkNature", "Distance",
                                  "UpdateTime", "CareerTalkStartTime", "University", "Degree", "major" }) {
            std::string fileName = std::string(name) + ".plist";
            ASSERT_TRUE(fnd::FileManager::defaultManager().copyItem(fs::path(JOBCLIENT_RESOURCES_DIR) / fileName,
                                                                    testing_support::packageDir() / fileName))
                << fileName;
        }
    }

    // The member as text, "" when absent.
    static std::string text(const fnd::Value& row, std::string_view key)
    {
        // Non-string members come back as text as well, which lets level be compared with "1". A
        // missing member and an empty one look alike here; isText tells them apart from real
        // content.
        const fnd::Value* found = fnd::member(row, key);
        return found ? fnd::stringValue(*found) : std::string();
    }

    // The type test has to precede get_ref, which needs the value to be a string already.
    static bool isText(const fnd::Value& row, std::string_view key)
    {
        const fnd::Value* found = fnd::member(row, key);
        return found && found->is_string() && !found->get_ref<const std::string&>().empty();
    }

    // Empty text is refused explicitly, since the search alone finds no wrong character in it and
    // would accept it.
    static bool isDigits(const std::string& text)
    {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }
};

TEST_F(ShippedListsTest, CityListStartsWithTheWholeCountryAndNestsCitiesUnderTheirProvince)
{
    fnd::Value provinces = Common::getCityList();
    ASSERT_TRUE(provinces.is_array());
    ASSERT_GT(provinces.size(), 30u);
    // Compares the whole row, so an extra member such as a city list would fail too.
    EXPECT_EQ(provinces[0], fnd::Value({ { "cityCode", "9000000000" }, { "cityName", "全国" }, { "level", 0 } }));

    std::set<std::string> codes;
    // Starts at 1 because the whole-country row has level 0 and would fail the province checks.
    for (std::size_t i = 1; i < provinces.size(); ++i) {
        const fnd::Value& province = provinces[i];
        std::string code = text(province, "cityCode");
        SCOPED_TRACE(code);
        // Fatal, as substr(2) below throws on a code shorter than two characters.
        ASSERT_TRUE(isText(province, "cityCode") && code.size() == 10 && isDigits(code));
        // A province code is two digits followed by eight zeros, such as 4300000000. Its cities
        // share the two digits, as 4301120000 does.
        EXPECT_EQ(code.substr(2), "00000000");
        EXPECT_EQ(text(province, "level"), "1");
        EXPECT_TRUE(isText(province, "cityName"));
        // One set serves provinces and cities together, so a code may appear only once in the
        // entire list. insert reports false for a repeat.
        EXPECT_TRUE(codes.insert(code).second);
        const fnd::Value* cities = fnd::member(province, "cityList");
        // A province may come without a city list; only its own row is checked then.
        if (!cities)
            continue;
        ASSERT_TRUE(cities->is_array());
        for (const fnd::Value& city : *cities) {
            std::string cityCode = text(city, "cityCode");
            // Screens find a city's province from the first two digits of its code.
            EXPECT_TRUE(isText(city, "cityCode") && cityCode.size() == 10 && isDigits(cityCode)) << cityCode;
            EXPECT_EQ(cityCode.substr(0, 2), code.substr(0, 2)) << cityCode;
            EXPECT_TRUE(isText(city, "cityName")) << cityCode;
            EXPECT_TRUE(codes.insert(cityCode).second) << cityCode;
        }
    }

    // Show type 0 puts the province's name before the city's, while type 1 gives the place's own
    // name alone.
    EXPECT_EQ(Common::getCityNameByCodeShowType("4403000000", 0), "广东省深圳市");
    EXPECT_EQ(Common::getCityNameByCodeShowType("4301120000", 1), "渝北区");
    // The four municipalities carry the codes the city picker answers at once.
    const std::pair<const char*, const char*> municipalities[] = {
        { "北京市", "2000000000" }, { "上海市", "2100000000" }, { "天津市", "2900000000" }, { "重庆市", "4300000000" }
    };
    for (const auto& [name, code] : municipalities)
        EXPECT_EQ(text(Common::getCityItembyName(name), "cityCode"), code) << name;
}

TEST_F(ShippedListsTest, CodeTablesHoldOnePairRowsWithUniqueNumericCodes)
{
    for (const char* name : { "IndustryCode", "EntTypeCode", "EntScale", "WorkNature", "Distance", "UpdateTime",
                              "CareerTalkStartTime" }) {
        SCOPED_TRACE(name);
        fnd::Value rows = Common::getPlistData(name);
        ASSERT_TRUE(rows.is_array());
        EXPECT_FALSE(rows.empty());
        // Created anew for each table, so codes must be unique within one table but may recur in
        // another.
        std::set<std::string> codes;
        for (const fnd::Value& row : rows) {
            // Each row is a single pair with the code as its key and the name as its value. The
            // size check is fatal because the lines below take the first pair, which an empty row
            // lacks.
            ASSERT_TRUE(row.is_object() && row.size() == 1u) << row.dump();
            // The choice list orders rows by the integer value of their code.
            EXPECT_TRUE(isDigits(row.begin().key())) << row.begin().key();
            EXPECT_TRUE(row.begin().value().is_string() && !row.begin().value().get<std::string>().empty());
            EXPECT_TRUE(codes.insert(row.begin().key()).second) << row.begin().key();
        }
    }
}

TEST_F(ShippedListsTest, RowsTheScreensNameByCode)
{
    // Job records use 2 and 3 for part-time and internship; the profile editor drops the last row.
    EXPECT_EQ(Common::getItemByCodeWithType("2", "WorkNature"), "兼职");
    EXPECT_EQ(Common::getItemByCodeWithType("3", "WorkNature"), "实习");
    // The row's position matters as much as its content: a row added after it would become the one
    // the editor drops.
    EXPECT_EQ(Common::getPlistData("WorkNature").back(), fnd::Value({ { "5", "不限" } }));
    // The nearby search's default distance.
    EXPECT_EQ(Common::getItemByCodeWithType("7", "Distance"), "7KM以内");

    fnd::Value times = Common::getPlistData("CareerTalkStartTime");
    // Row i must carry code i, so position and code are interchangeable: row 3 has the key "3".
    // The size is settled first so that indexing stays in range.
    ASSERT_EQ(times.size(), 8u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_TRUE(times[i].contains(std::to_string(i))) << times[i].dump();
    EXPECT_EQ(times[0], fnd::Value({ { "0", "默认" } }));

    EXPECT_EQ(Common::getGraduateNameByCode("4"), "本科");
    // Codes are matched as text. Stored as a number, "080902" would lose its leading zero and no
    // longer be found.
    EXPECT_EQ(Common::getMajorNameByCode("080902"), "软件工程");
    EXPECT_EQ(Common::getUniversityNameByCode("10003"), "清华大学");
}

TEST_F(ShippedListsTest, UniversitiesBelongToAProvinceOfTheCityList)
{
    std::set<std::string> provinceCodes;
    for (const fnd::Value& province : Common::getCityList()) {
        // The level test leaves out the whole-country row, so a university assigned to 9000000000
        // fails below.
        if (text(province, "level") == "1")
            provinceCodes.insert(text(province, "cityCode"));
    }
    fnd::Value universities = Common::getPlistData("University");
    ASSERT_FALSE(universities.empty());
    std::set<std::string> ids;
    for (const fnd::Value& university : universities) {
        // Traces the full row rather than its id, which may be the very member that is missing.
        SCOPED_TRACE(university.dump());
        // A missing regionCode reads as "" and so fails as an unknown province.
        EXPECT_TRUE(provinceCodes.count(text(university, "regionCode")));
        EXPECT_TRUE(isText(university, "universityName"));
        EXPECT_TRUE(isText(university, "universityId"));
        // Two universities with one id would make a lookup by that id ambiguous.
        EXPECT_TRUE(ids.insert(text(university, "universityId")).second);
    }

    // Each tuple gives a table and the members holding its code and name, because the two lists
    // label them differently: a Degree row uses key and value, a major row majorId and majorName.
    for (const auto& [name, codeKey, nameKey] : { std::tuple { "Degree", "key", "value" },
                                                  std::tuple { "major", "majorId", "majorName" } }) {
        fnd::Value rows = Common::getPlistData(name);
        ASSERT_FALSE(rows.empty()) << name;
        for (const fnd::Value& row : rows)
            EXPECT_TRUE(isText(row, codeKey) && isText(row, nameKey)) << name << " " << row.dump();
    }
}

} // namespace
