/*
 * Checks the two resume list screens, education and work, which build their rows from cached
 * entries in the user defaults and put an add row in front of them. The tests write or remove the
 * cache first, then open a list and read its cells by view tag. Tapping an entry row must open the
 * matching editor with that entry's id. Returning to a list must make it read the cache again.
 */
#include "resume/AddTeacViewController.h"
#include "resume/AddWorkViewController.h"
#include "resume/TeachViewController.h"
#include "resume/WorkViewController.h"
#include "tests/resume/ResumeFixture.h"

namespace {

class EntryListsTest : public ResumeFixture {
protected:
    // Gives "(hidden)" for a missing cell, a missing label and a hidden label alike, so that none
    // of these can be mistaken for a visible label with empty text, which gives "".
    static std::string lineOf(ResumeEntryListScreen& list, int row, int tag)
    {
        auto cell = list.tableView()->cellForRowAtIndexPath({ 0, row });
        auto label = cell ? std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(tag)) : nullptr;
        return label && !label->isHidden() ? label->text() : "(hidden)";
    }
    // A missing cell counts as not showing, but an existing cell must contain a view with this
    // tag, because the lookup result is used directly.
    static bool shows(ResumeEntryListScreen& list, int row, int tag)
    {
        auto cell = list.tableView()->cellForRowAtIndexPath({ 0, row });
        return cell && !cell->viewWithTag(tag)->isHidden();
    }
};

TEST_F(EntryListsTest, WithoutACacheOnlyTheAddRowShows)
{
    // The keys are removed, not set to an empty array, so this covers a user for whom nothing was
    // ever stored.
    Common::removeAnyFromUserDefaults("QoUserEduData");
    Common::removeAnyFromUserDefaults("QoUserWorkData");
    struct Case {
        std::shared_ptr<ResumeEntryListScreen> list;
        std::string title;
        std::string add;
    };
    for (const Case& c : { Case { TeachViewController::create(), "教育经历", "添加教育经历" },
                           Case { WorkViewController::create(), "工作经历", "添加工作经历" } }) {
        SCOPED_TRACE(c.title);
        open(c.list);
        EXPECT_EQ(c.list->title(), c.title);
        EXPECT_EQ(c.list->tableView()->numberOfRowsInSection(0), 1);
        // The add row is 44 high, an entry row 60; the next test checks the latter.
        EXPECT_EQ(c.list->tableView()->delegate()->tableViewHeightForRowAtIndexPath(*c.list->tableView(), { 0, 0 }), 44);
        EXPECT_EQ(lineOf(*c.list, 0, ResumeEntryListScreen::kFirstLineTag), c.add);
        EXPECT_TRUE(shows(*c.list, 0, ResumeEntryListScreen::kAddIconTag));
        EXPECT_FALSE(shows(*c.list, 0, ResumeEntryListScreen::kArrowTag));
        // Takes the list off again so that the second case starts from the same stack as the
        // first.
        navigation->popViewController(false);
        settle(0.1);
    }
}

TEST_F(EntryListsTest, EntryRowsShowTheirLinesAndOpenTheirEntry)
{
    // The dates mix several formats to show how the lists differ: education prints them as stored,
    // giving "2012-09-01-2016年", while work rewrites them to year and month.
    Common::setObjectToUserDefaultsWithKey(
        fnd::Value::array({ { { "eduId", "501" }, { "universityName", "北京理工大学" }, { "graduateName", "本科" },
                              { "majorName", "软件工程" }, { "enrolDate", "2012-09-01" }, { "graduateDate", "2016年" } },
                            { { "eduId", "502" }, { "universityName", "清华大学" }, { "graduateName", "硕士" },
                              { "majorName", "计算机" }, { "enrolDate", "2016" }, { "graduateDate", "2019" } } }),
        "QoUserEduData");
    Common::setObjectToUserDefaultsWithKey(
        fnd::Value::array({ { { "workId", "701" }, { "entName", "星辰" }, { "position", "开发" }, { "industryCode", "3" },
                              { "startDate", "2015-07-01" }, { "endDate", "2016-03" } },
                            { { "workId", "702" }, { "entName", "蓝海" }, { "position", "测试" }, { "industryCode", "999" },
                              { "startDate", "2016年04月" }, { "endDate", "" } } }),
        "QoUserWorkData");

    auto education = open(TeachViewController::create());
    EXPECT_EQ(education->tableView()->delegate()->tableViewHeightForRowAtIndexPath(*education->tableView(), { 0, 1 }), 60);
    EXPECT_EQ(lineOf(*education, 1, ResumeEntryListScreen::kFirstLineTag), "北京理工大学/本科/软件工程");
    EXPECT_EQ(lineOf(*education, 1, ResumeEntryListScreen::kSecondLineTag), "2012-09-01-2016年");
    EXPECT_FALSE(shows(*education, 1, ResumeEntryListScreen::kAddIconTag));
    EXPECT_TRUE(shows(*education, 1, ResumeEntryListScreen::kArrowTag));
    // Row 0 is the add row, so entry n of the cache sits in row n + 1: row 2 is the second entry,
    // 502.
    tapRow(education->tableView(), 2);
    auto eduEditor = std::dynamic_pointer_cast<AddTeacViewController>(top());
    ASSERT_TRUE(eduEditor);
    EXPECT_EQ(eduEditor->eduId(), "502");
    EXPECT_EQ(eduEditor->title(), "修改");
    EXPECT_TRUE(eduEditor->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    settle(0.1);

    // Back from an editor the list shows the cache as it is now; the cell of an entry row
    // that becomes the add row keeps nothing of it.
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), "QoUserEduData");
    // Pushing and popping a blank screen makes the list appear again without an editor being
    // involved, and that is when it picks up the emptied cache.
    open(BaseViewController::create());
    navigation->popViewController(false);
    settle(0.1);
    // The add row is itself an element of teachList(), so an empty cache still gives a size of 1.
    EXPECT_EQ(education->teachList().size(), 1u);
    EXPECT_TRUE(shows(*education, 0, ResumeEntryListScreen::kAddIconTag));
    EXPECT_EQ(lineOf(*education, 0, ResumeEntryListScreen::kSecondLineTag), "(hidden)");

    // The work cache was stored before this call and is read after it, so it has to survive the
    // restart.
    restart();
    auto work = open(WorkViewController::create());
    // Industry code 3 is turned into its name. The unknown code 999 in the next row gives an empty
    // name but keeps its slash: "蓝海/测试/".
    EXPECT_EQ(lineOf(*work, 1, ResumeEntryListScreen::kFirstLineTag), "星辰/开发/制造业");
    // "2015-07-01" loses its day and "2016-03" gains the suffixes. In the next row "2016年04月" is
    // already in the target form and stays, and the empty end date leaves just the dash.
    EXPECT_EQ(lineOf(*work, 1, ResumeEntryListScreen::kSecondLineTag), "2015年07月-2016年03月");
    EXPECT_EQ(lineOf(*work, 2, ResumeEntryListScreen::kFirstLineTag), "蓝海/测试/");
    EXPECT_EQ(lineOf(*work, 2, ResumeEntryListScreen::kSecondLineTag), "2016年04月-");
    tapRow(work->tableView(), 2);
    auto workEditor = std::dynamic_pointer_cast<AddWorkViewController>(top());
    ASSERT_TRUE(workEditor);
    EXPECT_EQ(workEditor->workId(), "702");
    EXPECT_EQ(workEditor->title(), "修改");
}

} // namespace
