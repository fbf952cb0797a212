/*
 * Drives the practice list through the cache stored under "QoUserExpData" and reads back its rows,
 * its cell labels or the screen that a tap opened. The screen tests write the cache first and then
 * push a new PracticeViewController over the fixture's root list, because the rows are taken from
 * the cache when the screen appears. Row 0 is the add row, so the stored entry at index n sits at
 * row n + 1. The text formats are checked without a screen, through the static textsOf.
 */
#include "resume/AddPracticeViewController.h"
#include "resume/AssociationViewController.h"
#include "resume/AwardViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/ClassViewController.h"
#include "resume/PracticePostEditor.h"
#include "resume/PracticeViewController.h"
#include "resume/StudentUnionViewController.h"
#include "tests/resume/ResumeFixture.h"

namespace {

// Name, duty, work content and view scope are fixed, so a difference between two rows can come
// only from the id, the kind or the dates.
fnd::Value entry(const char* id, const char* type, const char* start, const char* end)
{
    return { { "practiceId", id }, { "type", type },        { "name", "校学生会" },      { "duty", "宣传部部长" },
             { "startTime", start }, { "endTime", end },    { "workContent", "策划" }, { "viewScope", "1" } };
}

class PracticeListTest : public ResumeFixture {
protected:
    // A null `stored` removes the key, so the screen meets a missing cache and not an empty array.
    // The cache is written before the push because the appearance reads it.
    std::shared_ptr<PracticeViewController> openList(const fnd::Value& stored)
    {
        if (stored.is_null())
            Common::removeAnyFromUserDefaults("QoUserExpData");
        else
            Common::setObjectToUserDefaultsWithKey(stored, "QoUserExpData");
        auto practice = PracticeViewController::create();
        open(practice);
        settle();
        return practice;
    }

    static std::string member(const fnd::Value& row, const char* key) { return fnd::stringValue(row[key]); }

    // A missing view, a view that is no label and a hidden label all give "(hidden)". Text left in
    // a hidden label is therefore not mistaken for text on screen.
    static std::string labelText(ui::TableViewCell& cell, int tag)
    {
        auto label = std::dynamic_pointer_cast<ui::Label>(cell.viewWithTag(tag));
        return label && !label->isHidden() ? label->text() : "(hidden)";
    }
};

TEST_F(PracticeListTest, EntryTextsByKind)
{
    struct Case {
        fnd::Value entry;
        std::string title;
        std::string period;
        std::optional<std::string> thoughts;
    };
    // Dates are cut to the month: "2013-09-01" and "2013-09" both give "2013年09月", while a bare
    // year stays a year. An end that is no date leaves the dash open, as in "2013年09月-". Kind 3
    // drops the duty from the title; kinds 4 and 5 also drop the end date and have no thoughts at
    // all, which nullopt tells apart from an empty text.
    const std::vector<Case> cases = {
        { entry("1", "1", "2013-09-01", "2014-06-30"), "校学生会/宣传部部长", "2013年09月-2014年06月", "工作感想:策划" },
        { entry("2", "2", "2013-09", "2014年06月"), "校学生会/宣传部部长", "2013年09月-2014年06月", "工作感想:策划" },
        { entry("3", "3", "2013年", "2014年"), "校学生会", "2013年-2014年", "工作感想:策划" },
        { entry("4", "4", "2014-05-20", ""), "校学生会", "2014年05月", std::nullopt },
        { entry("5", "5", "2014-05-20", ""), "校学生会", "2014年05月", std::nullopt },
        { entry("7", "7", "2013-09-01", "不详"), "校学生会/宣传部部长", "2013年09月-", "工作感想:策划" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        const auto texts = PracticeViewController::textsOf(c.entry);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.period, c.period);
        EXPECT_EQ(texts.thoughts, c.thoughts);
    }
}

TEST_F(PracticeListTest, RowsComeFromTheCacheOnEveryAppearanceAndCellsKeepNothingOfTheirLastRow)
{
    auto practice = openList(fnd::Value());
    EXPECT_EQ(practice->title(), "在校实践");
    ASSERT_EQ(practice->practiceList().size(), 1u);
    EXPECT_EQ(practice->practiceList()[0], fnd::Value({ { "title", "添加在校实践" } }));
    EXPECT_TRUE(showsText("添加在校实践"));

    // A new stack, so the second list does not lie over the first one.
    restart();
    practice = openList(fnd::Value::array({ entry("1", "1", "2013-09-01", "2014-06-30") }));
    ASSERT_EQ(practice->practiceList().size(), 2u);
    auto cell = practice->tableView()->cellForRowAtIndexPath({ 0, 1 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(labelText(*cell, PracticeViewController::kThoughtsTag), "工作感想:策划");

    // Back from an editor that saved: the award now fills the cell the union row had.
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ entry("5", "5", "2014-05-20", "") }), "QoUserExpData");
    // The award screen only has to cover the list. Popping it makes the list appear again, and
    // that appearance picks up the cache written above.
    auto other = AwardViewController::create();
    open(other);
    navigation->popViewController(false);
    settle();
    ASSERT_EQ(practice->practiceList().size(), 2u);
    cell = practice->tableView()->cellForRowAtIndexPath({ 0, 1 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(labelText(*cell, PracticeViewController::kTitleTag), "校学生会");
    EXPECT_EQ(labelText(*cell, PracticeViewController::kPeriodTag), "2014年05月");
    // The union entry showed its thoughts in this row, and kind 5 has none. The label has to be
    // hidden again when the cell is filled.
    EXPECT_EQ(labelText(*cell, PracticeViewController::kThoughtsTag), "(hidden)");
    auto add = practice->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(add);
    // The add row and the entry rows both carry the icon view, so each fill must set its
    // visibility in both directions.
    EXPECT_FALSE(add->viewWithTag(PracticeViewController::kAddIconTag)->isHidden());
    EXPECT_TRUE(add->viewWithTag(PracticeViewController::kArrowTag)->isHidden());
    EXPECT_TRUE(cell->viewWithTag(PracticeViewController::kAddIconTag)->isHidden());
}

TEST_F(PracticeListTest, TapsOpenTheKindsEditorOnTheStoredEntry)
{
    // The last digit of each id is its kind. Kinds 1 to 5 land on rows 1 to 5, and the unknown
    // kind 7 lands on row 6.
    auto practice = openList(fnd::Value::array({ entry("11", "1", "", ""), entry("12", "2", "", ""),
                                                 entry("13", "3", "", ""), entry("14", "4", "", ""),
                                                 entry("15", "5", "", ""), entry("17", "7", "", "") }));
    tapRow(practice->tableView(), 0);
    auto menu = std::dynamic_pointer_cast<AddPracticeViewController>(top());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "添加");
    EXPECT_TRUE(menu->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    settle();

    // Row 4 is the entry with id "14", the only kind that opens the certificate editor.
    tapRow(practice->tableView(), 4);
    auto certificate = std::dynamic_pointer_cast<CCertificateViewController>(top());
    ASSERT_TRUE(certificate);
    EXPECT_EQ(certificate->title(), "证书");
    EXPECT_EQ(certificate->practiceId(), "14");
    EXPECT_EQ(certificate->actionType(), "modify");
    EXPECT_TRUE(certificate->isPicModify());
    EXPECT_TRUE(certificate->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    settle();
    // The post kinds open on the stored entry, in modify mode.
    for (const auto& [row, title] : { std::pair { 1, "学生会" }, { 2, "社团" }, { 3, "班级" } }) {
        SCOPED_TRACE(row);
        tapRow(practice->tableView(), row);
        auto editor = std::dynamic_pointer_cast<PracticePostEditor>(top());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->title(), title);
        // practiceList includes the add row, so a table row indexes it directly: row 2 holds id
        // "12".
        EXPECT_EQ(editor->practiceId(), fnd::stringValue(practice->practiceList()[row]["practiceId"]));
        EXPECT_EQ(editor->actionType(), "modify");
        // The duty's position is asked of the editor through rowOf. Its value shows that the form
        // was filled from the stored entry and not merely opened in modify mode.
        EXPECT_EQ(member(editor->infoList()[static_cast<std::size_t>(editor->rowOf(PracticePostEditor::Field::Duty))], "value"), "宣传部部长");
        EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
        navigation->popViewController(false);
        settle();
    }
    // Kind 5 and unknown kinds open the award editor on the stored entry.
    for (int row : { 5, 6 }) {
        SCOPED_TRACE(row);
        tapRow(practice->tableView(), row);
        auto award = std::dynamic_pointer_cast<AwardViewController>(top());
        ASSERT_TRUE(award);
        EXPECT_EQ(award->title(), "获奖");
        EXPECT_EQ(award->practiceId(), fnd::stringValue(practice->practiceList()[row]["practiceId"]));
        EXPECT_EQ(award->actionType(), "modify");
        EXPECT_TRUE(award->isPicModify());
        EXPECT_TRUE(award->hidesBottomBarWhenPushed());
        navigation->popViewController(false);
        settle();
    }
}

} // namespace
