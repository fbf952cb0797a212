/*
 * Checks the texts, table rows, sizes and addresses that PostingContent derives for a job posting
 * and its company. Its calls are static and take plain values or a model object, so the cases run
 * without a screen or a service; only the company rows need code tables copied into the package
 * directory first. Row tests change one model object between calls, so later expectations in a
 * test build on the fields set earlier in it.
 */
#include "jobs/PostingContent.h"
#include "model/EntDetails.h"
#include "model/JobDetails.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Joins title and value of each row, so that one vector comparison checks the wording, the order
// and the absence of rows together.
std::vector<std::string> titlesOf(const std::vector<PostingContent::Row>& rows)
{
    std::vector<std::string> titles;
    for (const auto& row : rows)
        titles.push_back(row.title + row.value);
    return titles;
}

TEST(PostingContentTest, SalaryAndHeadcountTexts)
{
    struct Case {
        fnd::Value minimum, maximum;
        std::string salary;
    };
    // Zero and null both mean that a bound is not given: one missing bound gives an open range,
    // two give the negotiable text. Numbers and numeric strings must read alike.
    const Case salaries[] = {
        { "0", "0", "面议" },
        { "3000", "0", "3000元以上/月" },
        { "0", "5000", "5000元以下/月" },
        { "3000", "5000", "3000-5000元/月" },
        { nullptr, nullptr, "面议" },
        { 4000, 6000, "4000-6000元/月" },
    };
    for (const auto& row : salaries)
        EXPECT_EQ(PostingContent::salaryText(row.minimum, row.maximum), row.salary) << row.minimum << "/" << row.maximum;

    EXPECT_EQ(PostingContent::jobNumText("0"), "若干");
    // Text that is not a number reads like zero and gives the indefinite headcount.
    EXPECT_EQ(PostingContent::jobNumText("abc"), "若干");
    EXPECT_EQ(PostingContent::jobNumText("5"), "5人");

    EXPECT_EQ(PostingContent::similarSalaryText("0"), "面议");
    EXPECT_EQ(PostingContent::similarSalaryText(nullptr), "面议");
    EXPECT_EQ(PostingContent::similarSalaryText("7000"), "7000元/月");
}

TEST(PostingContentTest, InformationRowsFollowTheirKindsAndConditions)
{
    auto job = JobDetails::create({ { "entName", "云启" }, { "entLocationFullName", "重庆市" }, { "jobNum", "abc" },
                                    { "entContactpPerson", "李老师" }, { "phoneNo", "023-1" }, { "entId", "1" },
                                    { "showContactFlag", "0" }, { "locationDetail", "" }, { "address", "渝北区" } });
    // The phone row is there although showContactFlag is "0", because entId is "1". The empty
    // locationDetail falls back to address, and "abc" still counts as a headcount value.
    EXPECT_EQ(titlesOf(PostingContent::informationRows(*job)),
              (std::vector<std::string> { "公司名称：云启", "地区：重庆市", "招聘人数：若干", "联系人：李老师",
                                          "联系电话：023-1", "工作地址：渝北区" }));

    // The phone shows for company 1 or a posting that allows it; the headcount row needs a value.
    job->setEntId("2");
    job->setJobNum(nullptr);
    // A detail that is not empty takes precedence over address, which is still set.
    job->setLocationDetail("金开大道");
    EXPECT_EQ(titlesOf(PostingContent::informationRows(*job)),
              (std::vector<std::string> { "公司名称：云启", "地区：重庆市", "联系人：李老师", "工作地址：金开大道" }));
    job->setShowContactFlag("1");
    // With the headcount row gone, the phone follows company, region and contact person at index
    // 3, ahead of the work address.
    EXPECT_EQ(PostingContent::informationRows(*job)[3].kind, 6);

    // Empty fields and fields never set both leave their row out.
    EXPECT_TRUE(PostingContent::informationRows(*JobDetails::create({ { "entName", "" }, { "address", "" } })).empty());
}

TEST(PostingContentTest, DescriptionJoinsThePartsThatAreThere)
{
    auto job = JobDetails::create({ { "descjob", "写代码" }, { "skill", "" }, { "benefitsIds", "餐补" },
                                    { "otherBenefits", "转正" } });
    // The empty skill loses its heading as well as its text. A blank line parts the remaining
    // sections, and the two benefit fields share one section, joined by a space.
    EXPECT_EQ(PostingContent::descriptionText(*job), "岗位职责： \n写代码\n\n福利制度： \n餐补 转正");
    EXPECT_TRUE(PostingContent::hasDescription(*job));

    auto bare = JobDetails::create({ { "jobName", "x" } });
    EXPECT_EQ(PostingContent::descriptionText(*bare), "");
    EXPECT_FALSE(PostingContent::hasDescription(*bare));
}

TEST(PostingContentTest, CompanyRowsNameTheirCodesAndReadAnUnknownScaleAsZero)
{
    for (const char* list : { "IndustryCode", "EntTypeCode", "EntScale" }) {
        const auto name = std::string(list) + ".plist";
        // Names for the codes come from these tables, so they must be in place before companyRows
        // runs.
        ASSERT_TRUE(fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                               testing_support::packageDir() / name));
    }
    auto company = EntDetails::create({ { "address", "渝北区" }, { "entIndustry", "3" }, { "entType", "2" },
                                        { "entScale", "1" } });
    EXPECT_EQ(titlesOf(PostingContent::companyRows(*company)),
              (std::vector<std::string> { "地址：渝北区", "行业：制造业", "性质：民营企业", "规模：少于50人" }));
    // "-1" is looked up as "0", which the scale table does not name: no row.
    company->setEntScale("-1");
    // An industry code without an entry drops its row too, rather than showing the raw code.
    company->setEntIndustry("no-such-code");
    EXPECT_EQ(titlesOf(PostingContent::companyRows(*company)),
              (std::vector<std::string> { "地址：渝北区", "性质：民营企业" }));
}

TEST(PostingContentTest, StripGeometry)
{
    // The height is 30 plus 45 per entry: 30 + 5 * 45 = 255. Entries beyond the fifth add nothing,
    // so 8 gives 255 as well.
    EXPECT_EQ(PostingContent::similarStripHeight(5), 255);
    EXPECT_EQ(PostingContent::similarStripHeight(3), 165);
    EXPECT_EQ(PostingContent::similarStripHeight(2), 120);
    EXPECT_EQ(PostingContent::similarStripHeight(8), 255);

    // Side (320 - 40) / 2 = 140: two to a row.
    EXPECT_EQ(PostingContent::courseButtonFrame(0, 320), (gfx::Rect { 10, 35, 140, 140 }));
    EXPECT_EQ(PostingContent::courseButtonFrame(1, 320), (gfx::Rect { 170, 35, 140, 140 }));
    // Index 3 is the second column of the second row: x = 10 + 140 + 20 = 170, y = 35 + 140 + 10 =
    // 185.
    EXPECT_EQ(PostingContent::courseButtonFrame(3, 320), (gfx::Rect { 170, 185, 140, 140 }));
}

TEST(PostingContentTest, AddressesFromOutsideTextsAreEscapedOrRefused)
{
    EXPECT_EQ(PostingContent::courseAddress("http://web", "5101"), "http://web/touch/zt/pxpd/js/5101");
    // Slash, question mark, equals and hash are escaped, so the whole id stays one path segment
    // and cannot start a query or fragment.
    EXPECT_EQ(PostingContent::courseAddress("http://web", "../x?y=1#z"), "http://web/touch/zt/pxpd/js/..%2Fx%3Fy%3D1%23z");

    EXPECT_EQ(PostingContent::telAddress("023-6866 1234"), "tel://023-6866%201234");
    EXPECT_EQ(PostingContent::telAddress("+86 138"), "tel://+86%20138");
    // Refused are texts without a digit, and texts holding a letter, semicolon, colon, line break
    // or full-width digit, even next to valid digits.
    for (const char* refused : { "", " - ", "138;rm", "sms:1", "138\n1", "１３８" })
        EXPECT_FALSE(PostingContent::telAddress(refused)) << refused;
}

} // namespace
