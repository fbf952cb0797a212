/*
 * Pins down the assessment table and the question sheets it points to. The first three tests ask
 * the table directly: how a chosen row becomes the value that is sent, which indexes and report
 * types have a row, and which letter stands for a skill text. The sheet tests run on the fixture,
 * whose set-up copies the resource folders into the package directory before a sheet is loaded.
 * They walk through each sheet entry by entry, with a ranking question checked apart from the
 * choice questions.
 */
#include "assessment/AssessmentTable.h"
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "tests/assessment/AssessmentFixture.h"

#include <set>

namespace {

TEST(AssessmentTableTest, CodesTheChosenRowByAssessment)
{
    // Two-row assessments 0 and 3 count down from 1, and three-row assessment 1 counts down from
    // 2, so its row "0" gives "2". Assessments 2 and 5 use letters, row "4" giving "E". A row
    // beyond the scale comes back unchanged, as "5" does for assessment 2, and assessment 4 passes
    // its "6" through.
    const struct {
        int assessment;
        const char* row;
        const char* value;
    } cases[] = {
        { 0, "0", "1" }, { 0, "1", "0" }, { 3, "0", "1" }, { 1, "0", "2" }, { 1, "1", "1" }, { 1, "2", "0" },
        { 2, "0", "A" }, { 2, "4", "E" }, { 2, "5", "5" }, { 5, "3", "D" }, { 4, "6", "6" }, { 0, "2", "2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.assessment) + "/" + c.row);
        const AssessmentRow* row = AssessmentTable::row(c.assessment);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(AssessmentTable::codedAnswer(row->coding, c.row), c.value);
    }
}

TEST(AssessmentTableTest, ReportTypesAreTheIndexPlusOneAndOpenTheirReportScreens)
{
    // Indexes run from 0 to 5 and report types from 1 to 6, so both ends are tried one step
    // outside.
    EXPECT_EQ(AssessmentTable::row(-1), nullptr);
    EXPECT_EQ(AssessmentTable::row(6), nullptr);
    EXPECT_EQ(AssessmentTable::rowForReportType(0), nullptr);
    EXPECT_EQ(AssessmentTable::rowForReportType(7), nullptr);
    std::set<std::string> titles;
    for (int type = 1; type <= AssessmentTable::kCount; ++type) {
        const AssessmentRow* row = AssessmentTable::rowForReportType(type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->index, type - 1);
        EXPECT_EQ(row->reportType(), type);
        titles.insert(row->title);
        const auto report = row->reportScreen("10001");
        // Types 1 and 4 share one screen class, as do 5 and 6, so the exam type the screen carries
        // is what tells them apart.
        switch (type) {
        case 1:
        case 4: {
            auto skills = std::dynamic_pointer_cast<SkillsExamResultViewController>(report);
            ASSERT_NE(skills, nullptr) << type;
            EXPECT_EQ(skills->examType(), type);
            EXPECT_EQ(skills->reportUserId(), "10001");
            break;
        }
        case 2:
            EXPECT_NE(std::dynamic_pointer_cast<CreativityExamViewController>(report), nullptr);
            break;
        case 3:
            EXPECT_NE(std::dynamic_pointer_cast<EQExamViewController>(report), nullptr);
            break;
        default: {
            auto pressure = std::dynamic_pointer_cast<PressureExamResultViewController>(report);
            ASSERT_NE(pressure, nullptr) << type;
            EXPECT_EQ(pressure->examType(), type);
        }
        }
    }
    // A set drops duplicates, so six entries mean that no two assessments share a title.
    EXPECT_EQ(titles.size(), 6u);
}

TEST(AssessmentTableTest, ARankingLetterForEachSkillTextAndNoneForOthers)
{
    std::string letters;
    for (const char* text : { "社会类技能", "经营类技能", "艺术类技能", "操作类技能", "事务类技能", "研究类技能", "社会型" })
        letters += AssessmentTable::rankingLetter(text);
    // Seven texts give six letters: the last one, "社会型", is not a skill text and adds an empty
    // string.
    EXPECT_EQ(letters, "SEARCI");
}

using PackagedSheetTest = AssessmentFixture;

std::vector<std::string> texts(const fnd::Value& list)
{
    // An option that is not a string becomes a marker text, so a comparison fails with a readable
    // difference instead of an exception from get().
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item.is_string() ? item.get<std::string>() : "<not a text>");
    return result;
}

TEST_F(PackagedSheetTest, EverySheetLoadsAndKeepsItsShape)
{
    const struct {
        int assessment;
        std::size_t entries;
        std::size_t rows; // of every choice question
        const char* type; // of every choice question
    } sheets[] = {
        { 0, 31, 2, "1" }, { 1, 50, 3, "1" }, { 2, 33, 5, "1" }, { 3, 30, 2, "1" }, { 4, 30, 9, "3" }, { 5, 20, 5, "1" },
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(AssessmentTable::row(sheet.assessment)->sheet);
        const fnd::Value entries = AssessmentTable::questionSheet(sheet.assessment);
        ASSERT_TRUE(entries.is_array());
        ASSERT_EQ(entries.size(), sheet.entries);
        int rankings = 0;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const fnd::Value& entry = entries[j];
            ASSERT_TRUE(entry.contains("Type") && entry["Type"].is_string()) << j;
            ASSERT_TRUE(entry.contains("Title") && entry["Title"].is_string() && !entry["Title"].get<std::string>().empty());
            ASSERT_TRUE(entry.contains("Answer") && entry["Answer"].is_array());
            const auto options = texts(entry["Answer"]);
            // The ranking has six options where the choice questions of its sheet have two, so it
            // must leave the loop before the row count is compared.
            if (AssessmentTable::isRankingQuestion(entry)) {
                ++rankings;
                EXPECT_EQ(j, entries.size() - 1) << "the ranking comes last";
                EXPECT_EQ(options, (std::vector<std::string> { "社会类技能", "经营类技能", "艺术类技能", "操作类技能",
                                                               "事务类技能", "研究类技能" }));
                continue;
            }
            EXPECT_EQ(entry["Type"].get<std::string>(), sheet.type) << j;
            EXPECT_EQ(options.size(), sheet.rows) << j;
            // Position and number agree here: options[1] is "1" and options[7] is "7". In a list
            // of nine that leaves positions 0 and 8 for the captions.
            if (AssessmentTable::hasEndCaptions(entry)) {
                EXPECT_GE(options.size(), 3u);
                for (int n = 1; n <= 7; ++n)
                    EXPECT_EQ(options[static_cast<std::size_t>(n)], std::to_string(n)) << j;
            }
        }
        EXPECT_EQ(rankings, sheet.assessment == AssessmentTable::kJobSkills ? 1 : 0);
    }
}

TEST_F(PackagedSheetTest, NoSheetOutsideTheSixAssessments)
{
    EXPECT_TRUE(AssessmentTable::questionSheet(6).is_null());
    EXPECT_TRUE(AssessmentTable::questionSheet(-1).is_null());
}

} // namespace
