/*
 * Turns posting and company records into display strings, title-value rows, sizes and addresses,
 * with no state beyond constant title lists. Fields go through two readers: text() for what is
 * shown and postingContentNumber() for what is tested, both treating null as nothing. The row
 * builders drop empty values, so a page shows just the rows that the record can fill.
 */
#include "jobs/PostingContent.h"

#include "core/Common.h"
#include "model/EntDetails.h"
#include "model/JobDetails.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr double kSimilarHeaderHeight = 30;
constexpr double kSimilarRowHeight = 45;
constexpr std::size_t kSimilarRowLimit = 5;
constexpr const char* kCoursePath = "/touch/zt/pxpd/js/";

// Null is caught first and counts as 0, which the callers take as "not given".
long long postingContentNumber(const fnd::Value& value)
{
    return value.is_null() ? 0 : fnd::intValue(value);
}

// Null stands for a member the reply left out as well as one it sent as null.
bool present(const fnd::Value& value)
{
    return !value.is_null();
}

} // namespace

std::string PostingContent::text(const fnd::Value& value)
{
    return value.is_null() ? std::string() : fnd::stringValue(value);
}

const std::vector<std::string>& PostingContent::exceptItemList()
{
    // The position in this list is the row's kind, and informationRows uses those numbers
    // directly, so inserting or reordering titles shifts every later row.
    static const std::vector<std::string> titles {
        "公司名称：", "公司地址：", "地区：", "招聘人数：", "截止日期：", "联系人：", "联系电话：", "工作地址：",
    };
    return titles;
}

const std::vector<std::string>& PostingContent::exceptCompList()
{
    static const std::vector<std::string> titles { "地址：", "行业：", "性质：", "规模：" };
    return titles;
}

// Numbers choose the wording, but the amounts are printed as sent. 3000 and 5000 give
// "3000-5000元/月", 3000 and 0 give "3000元以上/月", 0 and 5000 give "5000元以下/月".
std::string PostingContent::salaryText(const fnd::Value& minSalary, const fnd::Value& maxSalary)
{
    const long long minimum = postingContentNumber(minSalary);
    const long long maximum = postingContentNumber(maxSalary);
    if (minimum == 0 && maximum == 0)
        return "面议";
    if (maximum == 0)
        return text(minSalary) + "元以上/月";
    if (minimum == 0)
        return text(maxSalary) + "元以下/月";
    return text(minSalary) + "-" + text(maxSalary) + "元/月";
}

std::string PostingContent::jobNumText(const fnd::Value& jobNum)
{
    return postingContentNumber(jobNum) != 0 ? text(jobNum) + "人" : "若干";
}

std::vector<PostingContent::Row> PostingContent::informationRows(const JobDetails& job)
{
    const auto& titles = exceptItemList();
    std::vector<Row> rows;
    // Skips empty values; kind must be a valid index into titles, as the access is unchecked.
    auto add = [&](int kind, std::string value) {
        if (!value.empty())
            rows.push_back({ kind, titles[static_cast<std::size_t>(kind)], std::move(value) });
    };
    add(0, text(job.entName()));
    add(2, text(job.entLocationFullName()));
    // jobNumText never returns an empty string, so add() could not drop a missing number. This
    // test does; a number sent as 0 still shows "若干".
    if (!text(job.jobNum()).empty())
        add(3, jobNumText(job.jobNum()));
    add(5, text(job.entContactpPerson()));
    // The phone row needs a company id of 1 or a contact flag of 1; otherwise the number is left
    // out even when the record has one.
    if (postingContentNumber(job.entId()) == 1 || postingContentNumber(job.showContactFlag()) == 1)
        add(6, text(job.phoneNo()));
    // The detailed location wins; the general address stands in when it is empty.
    const auto place = text(job.locationDetail());
    add(7, place.empty() ? text(job.address()) : place);
    return rows;
}

std::string PostingContent::descriptionText(const JobDetails& job)
{
    std::string description;
    if (const auto duties = text(job.descjob()); !duties.empty())
        description += "岗位职责： \n" + duties;
    if (const auto skill = text(job.skill()); !skill.empty())
        description += "\n\n岗位要求： \n" + skill;
    if (const auto benefits = text(job.benefitsIds()); !benefits.empty())
        description += "\n\n福利制度： \n" + benefits;
    // Other benefits continue the benefits line after a space instead of opening a headed section.
    if (present(job.otherBenefits()))
        description += " " + text(job.otherBenefits());
    return description;
}

bool PostingContent::hasDescription(const JobDetails& job)
{
    return present(job.descjob()) || present(job.skill()) || present(job.benefitsIds()) || present(job.otherBenefits());
}

std::vector<PostingContent::Row> PostingContent::companyRows(const EntDetails& company)
{
    const auto& titles = exceptCompList();
    std::vector<Row> rows;
    auto add = [&](int kind, std::string value) {
        if (!value.empty())
            rows.push_back({ kind, titles[static_cast<std::size_t>(kind)], std::move(value) });
    };
    add(0, text(company.address()));
    // An empty code skips the table lookup, and add() then drops the row.
    const auto named = [](const fnd::Value& code, std::string_view list) {
        const auto key = text(code);
        return key.empty() ? std::string() : Common::getItemByCodeWithType(key, list);
    };
    add(1, named(company.entIndustry(), "IndustryCode"));
    add(2, named(company.entType(), "EntTypeCode"));
    // The service writes an unknown scale as "-1"; the table names it under "0".
    const auto scale = text(company.entScale());
    add(3, scale.empty() ? std::string() : Common::getItemByCodeWithType(scale == "-1" ? "0" : scale, "EntScale"));
    return rows;
}

std::string PostingContent::similarSalaryText(const fnd::Value& maxSalary)
{
    // Missing, zero and negative amounts all fall below 1.
    return postingContentNumber(maxSalary) < 1 ? "面议" : text(maxSalary) + "元/月";
}

double PostingContent::similarStripHeight(std::size_t rows)
{
    // Three rows give 3 * 45 + 30 = 165 points; eight are cut to five and give 5 * 45 + 30 = 255.
    return static_cast<double>(std::min(rows, kSimilarRowLimit)) * kSimilarRowHeight + kSimilarHeaderHeight;
}

gfx::Rect PostingContent::courseButtonFrame(std::size_t index, double screenWidth)
{
    // Two square buttons share a line, with 10 points at each edge and 20 between them. On a width
    // of 320 the side is 140, and index 3 (column 1, row 1) lands at x 170, y 185.
    const double side = (screenWidth - 40) / 2;
    const double column = static_cast<double>(index % 2);
    const double row = static_cast<double>(index / 2);
    return { (side + 20) * column + 10, (side + 10) * row + 35, side, side };
}

std::string PostingContent::courseAddress(std::string_view webRoot, std::string_view courseId)
{
    return std::string(webRoot) + kCoursePath + fnd::percentEncode(courseId, fnd::kUrlUnreservedAllowed);
}

std::optional<std::string> PostingContent::telAddress(std::string_view phoneNo, std::string_view scheme)
{
    bool digit = false;
    for (const char c : phoneNo) {
        // The cast matters because isdigit is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != '+' && c != '-' && c != ' ')
            return std::nullopt;
    }
    // Rejects an empty number and one made of signs and spaces alone.
    if (!digit)
        return std::nullopt;
    return std::string(scheme) + fnd::percentEncode(phoneNo, "0123456789+-");
}
