/*
 * Runs the job function picker against a small functions table in a temporary database. The tests
 * tick functions and groups, then look at what the picker derives from those picks: chips, count
 * label, row and header marks, title and the competency string. Picks live in two stages: ticking
 * changes a working list, and only the done button turns it into the committed list that
 * getJobParameters and filterTitle report. Both variants of the picker are covered, since they
 * differ in row height and in whether a group's box can be ticked.
 */
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "search/JobFuncViewHeaderLevle1AndLevle2.h"
#include "search/JobFunctionCell.h"
#include "search/JobFunctionPicker.h"
#include "store/DBConnection.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/web/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using Variant = JobFunctionPicker::Variant;

// Two categories: 1 holds groups 10 {101, 102} and 20 {201, 202}; 2 holds 30 {301, 302, 303}
// and 40, a group without functions. Rows stand out of order to show that table order rules
// within a parent.
const std::vector<std::array<const char*, 4>> kRows = {
    { "1", "0", "计算机", "1" },        { "10", "1", "开发", "2" },       { "101", "10", "后端开发工程", "3" },
    { "20", "1", "测试", "2" },         { "201", "20", "测试工程师甲", "3" }, { "102", "10", "前端开发工程", "3" },
    { "202", "20", "测试工程师乙", "3" }, { "2", "0", "财会", "1" },         { "30", "2", "会计", "2" },
    { "301", "30", "总账会计师甲", "3" }, { "302", "30", "总账会计师乙", "3" }, { "303", "30", "成本会计师丙", "3" },
    { "40", "2", "审计", "2" },
};

// Gives each test a new screen and an empty functions table. Filling the table is left to the
// test, so the empty case can use the same fixture.
class Picker : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        copySearchPictures();
        database = DBConnection::databaseWithPath(testing_support::tempDir() / "functions.db");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // database that did not open.
        ASSERT_TRUE(database->open());
        ASSERT_TRUE(database->executeUpdate("create table functions(id text, parentId text, name text, level text)"));
    }

    // The measurer is reset after every test, though only the chip test installs one, so a test
    // that stops early cannot pass fixed metrics on to the next.
    void TearDown() override
    {
        gfx::TextMeasurer::setCurrent(nullptr);
        ScreenFixture::TearDown();
    }

    // Inserts the rows exactly in the order of kRows; the section and row numbers used by the
    // tests rest on that order.
    void fill()
    {
        for (const auto& row : kRows)
            ASSERT_TRUE(database->executeUpdate("insert into functions values (?, ?, ?, ?)",
                                                { row[0], row[1], row[2], row[3] }));
    }

    // Loads before showing, so the first display already has its sections. Each call gives a
    // separate picker with no picks, over the same database.
    std::shared_ptr<JobFunctionPicker> make(Variant variant)
    {
        auto picker = JobFunctionPicker::create(variant, variant == Variant::Search ? 104 : 164, 568);
        picker->loadFunctions(database.get());
        picker->show();
        return picker;
    }

    // Takes the ids in pick order. Group ids and function ids come out alike, so { "101", "20" }
    // is a function followed by a whole group.
    static std::vector<std::string> ids(const fnd::Value& picks)
    {
        std::vector<std::string> out;
        for (const auto& pick : picks)
            out.push_back(pick["id"].get<std::string>());
        return out;
    }

    static std::size_t alerts() { return ui::Application::shared().alerts().size(); }

    std::shared_ptr<DBConnection> database;
};

// A step of a ticking sequence: a function row or a group's check box.
struct Tick {
    bool group;
    long section;
    long row;
};
Tick fn(long section, long row) { return { false, section, row }; }
// A box belongs to the whole section, so its row is a filler 0.
Tick box(long section) { return { true, section, 0 }; }

// Sections are the groups of all categories in one run: 10, 20, 30, 40 become sections 0 to 3.
// Sections 0 and 2 open a category, so they have the taller header of 75 that also carries the
// category; the other two have 40.
TEST_F(Picker, TheTreeKeepsTableOrderAndHeadersMarkEachCategorysFirstGroup)
{
    fill();
    auto picker = make(Variant::Search);
    ASSERT_EQ(picker->sectionCount(), 4u);
    auto& table = *picker->funcTable();
    EXPECT_EQ(picker->numberOfSectionsInTableView(table), 4);
    const double heights[] = { 75, 40, 75, 40 };
    for (int section = 0; section < 4; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(picker->tableViewHeightForHeaderInSection(table, section), heights[section]);
        EXPECT_EQ(picker->tableViewNumberOfRowsInSection(table, section), 0) << "every section starts closed";
        const bool first = heights[section] == 75;
        EXPECT_EQ(std::dynamic_pointer_cast<JobFuncViewHeaderLevle1AndLevle2>(
                      picker->tableViewViewForHeaderInSection(table, section))
                      != nullptr,
                  first);
    }
    // A group is keyed by its id. Row 102 stands after 201 in the table, yet it is the second
    // function of group 10, because only the order among rows of the same parent counts.
    const auto& functions = (*picker->groupOfSection(0))["10"];
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[1]["id"], "102");
    // The same call opens and closes a section. The state is kept under the section number as
    // text, and a closed section reports 0 rows whatever its group holds.
    picker->didSelectViewHeaderImage(2);
    EXPECT_EQ(picker->dicFunCloseAndOpen()["2"], "open");
    EXPECT_EQ(picker->tableViewNumberOfRowsInSection(table, 2), 3);
    EXPECT_EQ(picker->tableViewNumberOfRowsInSection(table, 3), 0) << "a group without functions has no rows";
    EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(table, { 2, 0 }), 44);
    // Row height depends on the variant alone: 44 for Search and 40 for Nearby.
    EXPECT_EQ(make(Variant::Nearby)->tableViewHeightForRowAtIndexPath(table, { 2, 0 }), 40);
    picker->didSelectViewHeaderImage(2);
    EXPECT_EQ(picker->tableViewNumberOfRowsInSection(table, 2), 0);
}

// A picked group is written out as its function ids at the place where it was picked. 101, group
// 20 and 303 thus give "101,201,202,303", while picking the group before 102 gives "201,202,102".
// Group 40 has no functions and adds nothing, not even a comma.
TEST_F(Picker, CompetencyJoinsThePickIdsWithGroupsExpanded)
{
    fill();
    const struct Case {
        const char* name;
        std::vector<Tick> ticks;
        std::string competency;
    } cases[] = {
        { "function, group, function", { fn(0, 0), box(1), fn(2, 2) }, "101,201,202,303" },
        { "group alone", { box(1) }, "201,202" },
        { "group then function", { box(1), fn(0, 1) }, "201,202,102" },
        { "group without functions", { box(3), fn(0, 0) }, "101" },
        { "none", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, so that picks committed by one case do not show up in the
        // next.
        auto picker = make(Variant::Nearby);
        for (const auto& tick : c.ticks)
            picker->didSelectJob(tick.group, tick.section, tick.row);
        EXPECT_EQ(picker->getJobParameters(), "") << "nothing counts before 完成";
        // Done moves the working picks to the committed ones; the getter is read on both sides of
        // it to show that it reports only the latter.
        picker->jobFuncSubmitBtn();
        EXPECT_EQ(picker->getJobParameters(), c.competency);
    }
}

// An empty table must still give a usable picker: done can be pressed, the competency is empty and
// the title stays at 不限.
TEST_F(Picker, AnEmptyTableGivesNoSectionsAndNoCompetency)
{
    auto picker = make(Variant::Nearby);
    EXPECT_EQ(picker->sectionCount(), 0u);
    EXPECT_EQ(picker->numberOfSectionsInTableView(*picker->funcTable()), 0);
    picker->jobFuncSubmitBtn();
    EXPECT_EQ(picker->getJobParameters(), "");
    EXPECT_EQ(picker->filterTitle(), "不限");
    auto missing = JobFunctionPicker::create(Variant::Search, 104, 568);
    // A null database is accepted and leaves the picker without sections, just like an empty
    // table.
    missing->loadFunctions(nullptr);
    EXPECT_EQ(missing->sectionCount(), 0u);
}

// A group and its own functions exclude each other, the later tick winning, and at most five picks
// are held. The order of picks is the order of ticking.
TEST_F(Picker, TickingFollowsTheConflictAndLimitRules)
{
    fill();
    // Five picks fill the limit exactly: both functions of group 10, both of group 20 and 301.
    const auto five = std::vector<Tick> { fn(0, 0), fn(0, 1), fn(1, 0), fn(1, 1), fn(2, 0) };
    // Takes the ticks by value, so `five` stays as it is and can serve both limit cases.
    auto plus = [](std::vector<Tick> ticks, Tick more) {
        ticks.push_back(more);
        return ticks;
    };
    const struct Case {
        const char* name;
        Variant variant;
        std::vector<Tick> ticks;
        std::vector<std::string> picks;
        std::size_t alerts;
    } cases[] = {
        { "a group removes its picked functions", Variant::Nearby, { fn(1, 0), fn(0, 0), fn(1, 1), box(1) }, { "101", "20" }, 0 },
        { "a function removes its group", Variant::Nearby, { box(1), fn(1, 0) }, { "201" }, 0 },
        { "a re-tick unticks", Variant::Nearby, { fn(0, 0), fn(0, 1), fn(0, 0) }, { "102" }, 0 },
        { "a group re-tick unticks", Variant::Nearby, { box(1), box(1) }, {}, 0 },
        { "a sixth pick is refused", Variant::Nearby, plus(five, fn(2, 1)), { "101", "102", "201", "202", "301" }, 1 },
        { "a group freeing places is accepted", Variant::Nearby, plus(five, box(1)), { "101", "102", "301", "20" }, 0 },
        { "the search variant's box is inert", Variant::Search, { box(1), fn(0, 0) }, { "101" }, 0 },
    };
    // The limit applies to what is left after conflicts are resolved. With five picks held, box(1)
    // first drops 201 and 202 and then adds group 20, so 5 − 2 + 1 = 4 and no alert comes. A sixth
    // function frees nothing and is refused, with the five picks unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are counted exactly, so those of the case before must be cleared first.
        ui::Application::resetForTesting();
        auto picker = make(c.variant);
        for (const auto& tick : c.ticks)
            tick.group ? picker->controlSelect(tick.section) : picker->didSelectRow(tick.section, tick.row);
        EXPECT_EQ(ids(picker->selectFuncList()), c.picks);
        EXPECT_EQ(picker->countLabel()->text(), std::to_string(c.picks.size()) + "/5");
        EXPECT_EQ(picker->viewJob()->subviews().size(), c.picks.size()) << "one chip a pick";
        // Fatal, because the lines below read the last alert and need one to be there.
        ASSERT_EQ(alerts(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(ui::Application::shared().alerts().back()->title(), "提示");
            EXPECT_EQ(ui::Application::shared().alerts().back()->message(), "最多选5项");
        }
    }
    // The box has no effect at all in this variant: the case above shows that it picks nothing,
    // this one that the section stays closed.
    auto search = make(Variant::Search);
    search->controlSelect(0);
    EXPECT_EQ(search->dicFunCloseAndOpen()["0"], "close") << "the search variant's box does not fold either";
}

TEST_F(Picker, RowsAndHeadersShowThePicksAndReusedRowsReset)
{
    fill();
    auto picker = make(Variant::Nearby);
    auto& table = *picker->funcTable();
    picker->didSelectViewHeaderImage(1);
    picker->didSelectRow(1, 0);
    // The data source is asked directly for the same row before and after the untick, so a
    // difference in the picture can only come from the pick.
    auto ticked = std::dynamic_pointer_cast<JobFunctionCell>(picker->tableViewCellForRowAtIndexPath(table, { 1, 0 }));
    ASSERT_TRUE(ticked);
    EXPECT_EQ(ticked->nameLab()->text(), "测试工程师甲");
    // The picture is taken out before the untick, because the next request may hand back the same
    // cell with its button changed.
    const auto tickedPicture = ticked->selectBtn()->imageForState(ui::ControlState::Normal);
    picker->didSelectRow(1, 0);
    auto reused = std::dynamic_pointer_cast<JobFunctionCell>(picker->tableViewCellForRowAtIndexPath(table, { 1, 0 }));
    EXPECT_NE(reused->selectBtn()->imageForState(ui::ControlState::Normal)->pngData(), tickedPicture->pngData())
        << "an unticked row shows the empty box";
    // Section 1 was opened above and its group is ticked here, and the header has to show both.
    // Its height stays 40, as group 20 is not the first of its category.
    picker->controlSelect(1);
    auto header = std::dynamic_pointer_cast<JobFunctableViewHeader>(picker->tableViewViewForHeaderInSection(table, 1));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isSelJob());
    EXPECT_TRUE(header->isSelImage());
    EXPECT_EQ(header->frame().size.height, 40);
    // The header's own controls reach the picker.
    header->btnSelectHeader();
    // The section was open, so one press on the header closes it. The next control takes back the
    // group's tick and leaves no picks.
    EXPECT_EQ(picker->dicFunCloseAndOpen()["1"], "close");
    header->controlSel();
    EXPECT_TRUE(picker->selectFuncList().empty());
}

TEST_F(Picker, ChipsWrapAndFoldedChipsStayFolded)
{
    // Installed before any pick is made, since chip widths are measured when the chips are built.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    fill();
    auto picker = make(Variant::Nearby);
    for (const auto& tick : { fn(0, 0), fn(0, 1), fn(1, 0), fn(1, 1), fn(2, 0) })
        picker->didSelectRow(tick.section, tick.row);
    // Six wide characters of 12 points each, + 30: 102 points a chip.
    const auto& chips = picker->viewJob()->subviews();
    ASSERT_EQ(chips.size(), 5u);
    // The second chip starts at 10 + 102 + 10 = 122. A third would start at 234 and end at 336, so
    // it goes to the next row. Rows are 35 apart: 15, 50, 85.
    const gfx::Point origins[] = { { 10, 15 }, { 122, 15 }, { 10, 50 }, { 122, 50 }, { 10, 85 } };
    for (std::size_t i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chips[i]->frame(), (gfx::Rect { origins[i].x, origins[i].y, 102, 25 }));
        EXPECT_EQ(chips[i]->tag(), static_cast<int>(i));
    }
    EXPECT_EQ(picker->viewJob()->frame().origin.y, 56);
    // The chip area ends 35 below the top of its last row, 120 in all. The back view adds the 56
    // above and 10 below, which makes 186, and the table starts right there while its bottom edge
    // stays 80 above the picker's.
    EXPECT_EQ(picker->viewJob()->frame().size.height, 85 + 35);
    EXPECT_EQ(picker->viewBack()->frame().size.height, 56 + 120 + 10);
    EXPECT_EQ(picker->funcTable()->frame().origin.y, 186);
    EXPECT_EQ(picker->funcTable()->frame().maxY(), picker->frame().size.height - 80);

    // The chip's tap removes its pick.
    picker->deleImage(1);
    EXPECT_EQ(ids(picker->selectFuncList()), (std::vector<std::string> { "101", "201", "202", "301" }));

    // Folding takes the chip area to height 0 and shrinks the back view to 59, but leaves the
    // picks alone.
    picker->btnJobFunction();
    EXPECT_FALSE(picker->isOpenJob());
    EXPECT_EQ(picker->viewJob()->frame().size.height, 0);
    EXPECT_EQ(picker->viewBack()->frame().size.height, 59);
    // A pick made while folded still counts, as the label shows, but builds no chip. Unfolding
    // then builds all five from the pick list.
    picker->didSelectRow(0, 1);
    EXPECT_EQ(picker->countLabel()->text(), "5/5");
    EXPECT_TRUE(picker->viewJob()->subviews().empty()) << "folded chips stay folded";
    EXPECT_EQ(picker->viewJob()->frame().size.height, 0);
    picker->btnJobFunction();
    EXPECT_EQ(picker->viewJob()->subviews().size(), 5u);
}

// Leaving through hide drops whatever was ticked since the last done, and show copies the
// committed picks back into the working list.
TEST_F(Picker, OnlyDoneCommitsAndShowingAgainStartsFromTheCommittedPicks)
{
    fill();
    auto picker = make(Variant::Search);
    int submits = 0;
    picker->onSubmit = [&] { ++submits; };
    // Rows can be ticked by index although section 2 was not opened first; picking does not depend
    // on the fold state.
    for (long row : { 0, 1, 2 })
        picker->didSelectRow(2, row);
    EXPECT_EQ(picker->filterTitle(), "不限");
    picker->jobFuncSubmitBtn();
    EXPECT_EQ(submits, 1);
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(picker->filterTitle(), "已选3项");
    EXPECT_EQ(picker->getJobParameters(), "301,302,303");

    // 101 is ticked and then abandoned, so neither the competency nor the picks after the next
    // show may contain it.
    picker->show();
    picker->didSelectRow(0, 0);
    picker->hide();
    EXPECT_EQ(picker->getJobParameters(), "301,302,303") << "left without 完成";
    picker->show();
    EXPECT_EQ(ids(picker->selectFuncList()), (std::vector<std::string> { "301", "302", "303" }));
    EXPECT_EQ(picker->countLabel()->text(), "3/5");
    // The count "3/5" has two colours: index 0 is the number of picks, index 1 the start of "/5".
    const auto count = picker->countLabel()->attributedText();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->attributesAt(0).color, gfx::Color::fromRgb255(0, 195, 195).withAlpha(0.9));
    EXPECT_NE(count->attributesAt(1).color, count->attributesAt(0).color);
}

} // namespace
