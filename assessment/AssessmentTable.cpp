/*
 * Holds the constant table of assessments and small stateless helpers around it. Lookup by report
 * type goes through lookup by index, so both share one range check, and questionSheet uses the
 * same path before it loads a sheet. answerCode and codedAnswer produce the two texts that
 * answerRecord joins into one record.
 */
#include "assessment/AssessmentTable.h"

#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "core/Common.h"

#include <array>
#include <utility>

namespace {

// The report type is a template argument so that each instance fits the plain function pointer in
// AssessmentRow, which takes only the user id.
template <int ReportType>
std::shared_ptr<BaseViewController> skillsReport(const std::string& userId)
{
    return SkillsExamResultViewController::initUserId(userId, ReportType);
}

template <int ReportType>
std::shared_ptr<BaseViewController> pressureReport(const std::string& userId)
{
    return PressureExamResultViewController::initUserId(userId, ReportType);
}

std::shared_ptr<BaseViewController> creativityReport(const std::string& userId)
{
    return CreativityExamViewController::initWithUserId(userId);
}

std::shared_ptr<BaseViewController> eqReport(const std::string& userId)
{
    return EQExamViewController::initWithUserId(userId);
}

// Rows must stand in index order because row() indexes the array directly. The report type fixed
// in an instance must equal the index plus 1: index 3 uses skillsReport<4>, index 4
// pressureReport<5>.
const std::array<AssessmentRow, AssessmentTable::kCount> kAssessments = { {
    { 0, "职业技能测评", "职业技能测评结果", "zyjn", "职业技能，即指个体将来就业所需的专业技术和能力。", "JobSkillTest",
      3001, AnswerCoding::SwapZeroOne, &skillsReport<1> },
    { 1, "创造力测评", "创造力测评结果", "czl", "创造力是指产生新思想，发现和创造新事物的能力。", "CreateSkillTest", 1601,
      AnswerCoding::SwapZeroTwo, &creativityReport },
    { 2, "情商测评", "情商测评结果", "eq", "情商有时其作用甚至要超过智力水平。", "EQSkillTest", 1701,
      AnswerCoding::Letters, &eqReport },
    { 3, "职业兴趣测评", "职业兴趣测评结果", "zwxq", "兴趣是一种重要的心理倾向，反映人们对某类或者某种刺激需求的需要。",
      "JobInterstTest", 3201, AnswerCoding::SwapZeroOne, &skillsReport<4> },
    { 4, "乐观归因测评", "乐观归因测评结果", "lggy", "人们对生活中发生的事件进行分析，指出其性质或推论其原因的过程就是归因。", "OptimisticTest",
      7101, AnswerCoding::Unchanged, &pressureReport<5> },
    { 5, "心理抗压测评", "心理抗压测评结果", "kynl", "面对压力，有的人整天抑郁寡欢，有的人乐观向上。", "MentalPressure",
      7001, AnswerCoding::Letters, &pressureReport<6> },
} };

// rankingLetter compares whole texts, so a caption that differs by a single character gets no
// letter.
constexpr std::pair<std::string_view, std::string_view> kRankingLetters[] = {
    { "社会类技能", "S" }, { "经营类技能", "E" }, { "艺术类技能", "A" },
    { "操作类技能", "R" }, { "事务类技能", "C" }, { "研究类技能", "I" },
};

// Only a text counts: a "Type" that is missing or stored as a number matches no kind.
bool entryTypeIs(const fnd::Value& entry, std::string_view type)
{
    const fnd::Value* value = fnd::member(entry, "Type");
    return value && value->is_string() && value->get_ref<const std::string&>() == type;
}

} // namespace

namespace AssessmentTable {

std::span<const AssessmentRow> rows() { return kAssessments; }

const AssessmentRow* row(long long index)
{
    // The range is checked on the wide value before the cast, so a negative or very large index
    // gives null and cannot wrap into range.
    return index >= 0 && index < kCount ? &kAssessments[static_cast<std::size_t>(index)] : nullptr;
}

// Report type 1 becomes index 0 and 6 becomes index 5; 0 becomes -1, which row() turns into null.
const AssessmentRow* rowForReportType(long long reportType) { return row(reportType - 1); }

fnd::Value questionSheet(long long index)
{
    const AssessmentRow* assessment = row(index);
    return assessment ? Common::getPlistData(assessment->sheet) : fnd::Value();
}

bool isRankingQuestion(const fnd::Value& entry) { return entryTypeIs(entry, "2"); }

bool hasEndCaptions(const fnd::Value& entry) { return entryTypeIs(entry, "3"); }

// A case without a match breaks out to the final return, which passes the text on: "2" stays "2"
// under SwapZeroOne, and "1" stays "1" under SwapZeroTwo.
std::string codedAnswer(AnswerCoding coding, std::string_view chosenIndex)
{
    switch (coding) {
    case AnswerCoding::SwapZeroOne:
        if (chosenIndex == "0")
            return "1";
        if (chosenIndex == "1")
            return "0";
        break;
    case AnswerCoding::SwapZeroTwo:
        if (chosenIndex == "0")
            return "2";
        if (chosenIndex == "2")
            return "0";
        break;
    case AnswerCoding::Letters:
        // Exactly one character from '0' to '4' is converted: "3" gives 'A' + 3, so "D", while "5"
        // and "10" pass unchanged.
        if (chosenIndex.size() == 1 && chosenIndex[0] >= '0' && chosenIndex[0] <= '4')
            return std::string(1, static_cast<char>('A' + (chosenIndex[0] - '0')));
        break;
    case AnswerCoding::Unchanged:
        break;
    }
    return std::string(chosenIndex);
}

std::string answerCode(const AssessmentRow& row, std::size_t position)
{
    // With code base 1601 the entry at position 2 gets "1603".
    return std::to_string(static_cast<long long>(row.codeBase) + static_cast<long long>(position));
}

fnd::Value answerRecord(std::string code, std::string value)
{
    return { { "code", std::move(code) }, { "value", std::move(value) } };
}

// The returned view points into a string literal, so it stays valid after the call.
std::string_view rankingLetter(std::string_view rowText)
{
    for (const auto& [text, letter] : kRankingLetters)
        if (text == rowText)
            return letter;
    return {};
}

} // namespace AssessmentTable
