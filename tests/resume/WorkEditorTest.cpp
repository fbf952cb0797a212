/*
 * Exercises the work experience editor from opening to saving, comparing what its rows show with
 * the parameters that reach the loopback service. Values enter either as a stored item or through
 * the screens that the rows push, and each comes back to its row before the save sends it. The
 * clock is pinned beforehand, because a new entry's default period is counted from the current
 * month.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "resume/AddWorkViewController.h"
#include "resume/DateSelectViewController.h"
#include "resume/TextViewController.h"
#include "tests/resume/ResumeFixture.h"
#include "views/InputViewController.h"
#include "views/SelectViewController.h"

namespace {

using loopback::Reply;

class WorkEditorTest : public ResumeFixture {
protected:
    void SetUp() override
    {
        ResumeFixture::SetUp();
        // 2025-03-15 12:00 in the device's time zone.
        auto noon = fnd::DateFormatter("yyyy-MM-dd HH:mm").dateFromString("2025-03-15 12:00");
        // The parse result is optional and is dereferenced next, so a failed parse must end the
        // setup here.
        ASSERT_TRUE(noon);
        testing_support::virtualClock()->setNow(noon->secondsSince1970);
        service.on("/resume/work/edit", Reply::success(fnd::Value::object()));
        service.on("/resume/work/list", Reply::success(fnd::Value::array()));
    }

    std::shared_ptr<AddWorkViewController> openStored(const std::string& start, const std::string& end)
    {
        // The item, the id and the title are all in place before loadData, and the editor is
        // pushed only after that.
        auto editor = AddWorkViewController::create();
        editor->setWorkItem({ { "workId", "701" }, { "entName", "星辰" }, { "position", "实习生" },
                              { "industryCode", "9" }, { "workDesc", "学到很多" }, { "startDate", start },
                              { "endDate", end } });
        editor->setWorkId("701");
        editor->setNavTitle("修改");
        editor->loadData();
        return open(editor);
    }

    // Taps save, waits for the alert that ends the request and returns what the service received.
    // The wait ends at any alert, so one left from an earlier save would end it too soon. EXPECT
    // is used because a fatal assertion cannot stand in a function that returns a value.
    fnd::Value saved(AddWorkViewController& editor)
    {
        tapRightItem(editor);
        EXPECT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        return lastParameter("/resume/work/edit");
    }
};

TEST_F(WorkEditorTest, ANewEntrySavedAtOnceSendsTheTenKeysWithThePeriodOfTheLastThreeYears)
{
    auto editor = open(AddWorkViewController::create());
    EXPECT_EQ(editor->title(), "添加");
    // With the clock at March 2025, the period ends in that month and starts three years before
    // it, in March 2022.
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2022年03月-2025年03月");
    const fnd::Value expected = { { "actionType", "add" }, { "workId", "" }, { "userId", "7" }, { "entName", "" },
                                  { "startDate", "2022年03月" }, { "endDate", "2025年03月" }, { "position", "" },
                                  { "industryCode", "" }, { "workDesc", "" }, { "viewScope", "0" } };
    EXPECT_EQ(saved(*editor), expected);
    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
}

TEST_F(WorkEditorTest, StoredDatesInEachFormShowAndGoOutAsYearAndMonth)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // A full date loses its day, so "2013-05-01" becomes "2013年05月", while a bare year stays a
    // bare year. Text that is no date becomes empty: the row then reads "-2015年09月" and an empty
    // startDate is sent.
    for (const Case& c : { Case { "2013-05-01", "2013年05月" }, Case { "2013-05", "2013年05月" },
                           Case { "2013年05月", "2013年05月" }, Case { "2013年", "2013年" }, Case { "不详", "" } }) {
        SCOPED_TRACE(c.stored);
        restart();
        auto editor = openStored(c.stored, "2015-09-30");
        EXPECT_EQ(shownValue(editor->tableView(), 2), std::string(c.shown) + "-2015年09月");
        const fnd::Value sent = saved(*editor);
        EXPECT_EQ(sent["actionType"], "modify");
        EXPECT_EQ(sent["workId"], "701");
        EXPECT_EQ(sent["startDate"], c.shown);
        EXPECT_EQ(sent["endDate"], "2015年09月");
        EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    }
}

TEST_F(WorkEditorTest, TheIndustryShowsItsNameAndAChosenOneIsSentByCode)
{
    auto editor = openStored("2013-05-01", "2015-09-30");
    // The stored item holds only code "9"; the row shows the name that belongs to it.
    EXPECT_EQ(shownValue(editor->tableView(), 3), "信息传输、软件和信息技术服务业");

    restart();
    editor = open(AddWorkViewController::create());
    EXPECT_EQ(shownValue(editor->tableView(), 3), "");
    tapRow(editor->tableView(), AddWorkViewController::IndustryRow);
    auto industries = std::dynamic_pointer_cast<SelectViewController>(top());
    ASSERT_TRUE(industries);
    EXPECT_EQ(industries->title(), "所属行业");
    // The row is looked up by its code, so the test does not depend on the order of the menu. If
    // the code is absent, -1 remains and the assertion stops the test before a tap on a row that
    // does not exist.
    int software = -1;
    for (std::size_t row = 0; row < industries->menuList().size(); ++row) {
        if (industries->menuList()[row]["code"] == "9")
            software = static_cast<int>(row);
    }
    ASSERT_GE(software, 0);
    ui::ControllerDriver::tapRow(*industries->tableView(), { 0, software });
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 3), "信息传输、软件和信息技术服务业");
    EXPECT_EQ(saved(*editor)["industryCode"], "9");
}

TEST_F(WorkEditorTest, TextsComeBackFromTheInputsAndTheTextEditor)
{
    auto editor = open(AddWorkViewController::create());
    struct Case {
        int row;
        const char* title;
        const char* typed;
        const char* key;
    };
    // Both rows push the same kind of input screen, and the index it carries equals the row that
    // opened it, which is how the answer can find its way back.
    for (const Case& c : { Case { 0, "企业名称", "北京星辰", "entName" }, Case { 1, "职位名称", "开发实习生", "position" } }) {
        SCOPED_TRACE(c.title);
        tapRow(editor->tableView(), c.row);
        auto input = std::dynamic_pointer_cast<InputViewController>(top());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->title(), c.title);
        EXPECT_EQ(input->index(), c.row);
        EXPECT_EQ(input->max(), 20);
        input->setInputFieldWithString(c.typed);
        // No confirming tap is made: popping the input is enough for the typed text to reach the
        // row.
        input->PopViewController();
        settle();
        EXPECT_EQ(shownValue(editor->tableView(), c.row), c.typed);
    }
    tapRow(editor->tableView(), AddWorkViewController::ThoughtsRow);
    auto text = std::dynamic_pointer_cast<TextViewController>(top());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->title(), "工作感想");
    EXPECT_EQ(text->index(), 4);
    EXPECT_TRUE(text->hidesBottomBarWhenPushed());
    text->setInputFieldWithString("认真负责");
    // Unlike the short inputs, the text editor is confirmed through its right bar item.
    tapRightItem(*text);
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 4), "认真负责");
    // The input's index 4 is the thoughts too.
    editor->setInputIndex("团队合作", 4);

    const fnd::Value sent = saved(*editor);
    EXPECT_EQ(sent["entName"], "北京星辰");
    EXPECT_EQ(sent["position"], "开发实习生");
    // The later text replaces the one typed in the text editor, so only the last answer is sent.
    EXPECT_EQ(sent["workDesc"], "团队合作");
}

TEST_F(WorkEditorTest, ThePeriodPickerGetsTheShownPeriodAndItsAnswerIsSentAsItCame)
{
    auto editor = open(AddWorkViewController::create());
    tapRow(editor->tableView(), AddWorkViewController::PeriodRow);
    auto period = std::dynamic_pointer_cast<DateSelectViewController>(top());
    ASSERT_TRUE(period);
    // The period is handed over twice, as titled rows and as separate start and end strings, and
    // the two must agree.
    EXPECT_EQ(period->dateList(), fnd::Value({ { { "title", "开始时间" }, { "value", "2022年03月" } },
                                               { { "title", "结束时间" }, { "value", "2025年03月" } } }));
    EXPECT_EQ(period->navTitleString(), "工作时间段");
    EXPECT_EQ(period->backString(), "返回");
    EXPECT_EQ(period->startTimeString(), "2022年03月");
    EXPECT_EQ(period->endTimeString(), "2025年03月");
    // Bare years replace values that had months. The editor must not add a month to them, so
    // "2012年" is both shown and sent unchanged.
    period->setStartTimeString("2012年");
    period->setEndTimeString("2015年");
    tapRightItem(*period);
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2012年-2015年");
    const fnd::Value sent = saved(*editor);
    EXPECT_EQ(sent["startDate"], "2012年");
    EXPECT_EQ(sent["endDate"], "2015年");
}

} // namespace
