/*
 * Opens a two-row year picker and a free-text editor, drives them by taps and typing, and checks
 * what comes back to the screen that opened them. The fixture gives a screen its delegate and
 * starting values first and opens it last, so a test begins with a screen that is fully set up.
 * Answers collect in one shared opener object, which a test reads after the right navigation item
 * has been tapped and the screen has closed. Leaving by the back control must add nothing to it.
 * The waits between steps matter, because the picker's panel refuses row taps until it has slid
 * out.
 */
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextView.h"
#include "resume/DateSelectViewController.h"
#include "resume/TextViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <optional>

namespace {

// An opener that keeps every answer it got.
class PickerOpener : public DateSelectDelegate, public textViewDelegate {
public:
    void returnSelectDate(const fnd::Value& dates) override { dates_.push_back(dates); }
    void setTextWithStringIndex(const std::string& text, long index) override { texts_.emplace_back(text, index); }

    // Grows by one entry per answer, so a size of 1 also shows that the opener was not told twice.
    std::vector<fnd::Value> dates_;
    std::vector<std::pair<std::string, long>> texts_;
};

class ResumePickersTest : public ResumeFixture {
protected:
    // The same texts go in twice, once as the values the rows show and once as the start and end
    // strings, so both views of the picker agree from the start.
    std::shared_ptr<DateSelectViewController> openYears(const std::string& start, const std::string& end)
    {
        auto picker = DateSelectViewController::create();
        picker->setDateList({ { { "title", "开始时间" }, { "value", start } }, { { "title", "结束时间" }, { "value", end } } });
        picker->setSelectDelegate(opener);
        picker->setNavTitleString("担任时间");
        picker->setBackString("返回");
        picker->setStartTimeString(start);
        picker->setEndTimeString(end);
        return open(picker);
    }

    // A tap on `row`, the wheel turned to 1 July of `year` and "确定", then the slide-out.
    static void pickYear(DateSelectViewController& picker, int row, const std::string& year)
    {
        tapRow(picker.tableView(), row);
        // The parsed date is dereferenced unchecked, so `year` must be four digits that form a
        // real date. 1 July lies far from both ends of the year, so a shift of some hours cannot
        // change the year that is picked.
        picker.mydatePicker()->myDatePicker()->spinToDate(
            *fnd::DateFormatter("yyyy-MM-dd").dateFromString(year + "-07-01"));
        ui::Driver::tap(*picker.mydatePicker()->confirmBtn());
        // A later tap on a row counts only once the panel is out, which the case that picks the
        // end twice depends on.
        settle(1);
    }

    // Formatting to the day drops the time, so a panel standing at the present moment can be
    // compared with a "today" taken earlier.
    static std::string panelDay(DateSelectViewController& picker)
    {
        return fnd::DateFormatter("yyyy-MM-dd").stringFromDate(picker.mydatePicker()->myDatePicker()->date());
    }

    std::shared_ptr<TextViewController> openText(const std::string& text)
    {
        auto editor = TextViewController::create();
        editor->setTouchdelegate(opener);
        // The answer must carry this number back beside the text.
        editor->setIndex(4);
        editor->setInputFieldWithString(text);
        editor->initNavBarWithTitle("工作感想");
        return open(editor);
    }

    // Shared by all the screens a test opens, so answers pile up unless the test clears them
    // between rounds.
    std::shared_ptr<PickerOpener> opener = std::make_shared<PickerOpener>();
};

// A row that was not touched comes back exactly as given, month included, while a confirmed row
// comes back as the bare year with "年".
TEST_F(ResumePickersTest, TheYearPickerHandsBackTheGivenTextsOrTheConfirmedYears)
{
    auto picker = openYears("2011年09月", "2014年06月");
    EXPECT_EQ(picker->title(), "担任时间");
    EXPECT_EQ(shownValue(picker->tableView(), 0), "2011年09月");
    // 960 is where the panel rests when closed; the next test finds it at 320 when open.
    EXPECT_EQ(picker->mydatePicker()->frame().y(), 960);
    tapRightItem(*picker);
    settle();
    ASSERT_EQ(opener->dates_.size(), 1u);
    EXPECT_EQ(opener->dates_[0], fnd::Value({ { "startTime", "2011年09月" }, { "endTime", "2014年06月" } }));
    EXPECT_EQ(top(), list);

    struct Case {
        const char* name;
        // Row and year, applied in order. The list must not be empty, because the check below
        // reads its last entry.
        std::vector<std::pair<int, std::string>> picks;
        fnd::Value answer;
    };
    // In "end twice" row 1 gets 2016 and then 2017: the later pick replaces the earlier one, and
    // the start keeps "2011年09月".
    for (const Case& c : { Case { "start", { { 0, "2013" } }, { { "startTime", "2013年" }, { "endTime", "2014年06月" } } },
                           Case { "end twice", { { 1, "2016" }, { 1, "2017" } },
                                  { { "startTime", "2011年09月" }, { "endTime", "2017年" } } } }) {
        SCOPED_TRACE(c.name);
        opener->dates_.clear();
        picker = openYears("2011年09月", "2014年06月");
        for (const auto& [row, year] : c.picks)
            pickYear(*picker, row, year);
        EXPECT_EQ(shownValue(picker->tableView(), c.picks.back().first), c.picks.back().second + "年");
        tapRightItem(*picker);
        settle();
        ASSERT_EQ(opener->dates_.size(), 1u);
        EXPECT_EQ(opener->dates_[0], c.answer);
    }

    // Confirmed, then left by the back control: nothing handed back.
    opener->dates_.clear();
    picker = openYears("2011年09月", "2014年06月");
    pickYear(*picker, 0, "2013");
    ASSERT_TRUE(ui::ControllerDriver::tapBack(*navigation));
    settle();
    EXPECT_EQ(top(), list);
    EXPECT_TRUE(opener->dates_.empty());
}

TEST_F(ResumePickersTest, TheYearPanelOpensOnTheRowsYearAndHoldsTheRowsUntilItHasSlidOut)
{
    const std::string today = fnd::DateFormatter("yyyy-MM-dd").stringFromDate(fnd::Date::now());
    // Only the plain year form moves the panel, to 1 January of that year. An empty text and one
    // with a month both leave it at today.
    for (const auto& [text, day] : { std::pair<std::string, std::string> { "", today }, { "2011年09月", today },
                                     { "2012年", "2012-01-01" } }) {
        SCOPED_TRACE(text);
        auto picker = openYears(text, "2014年");
        tapRow(picker->tableView(), 0);
        EXPECT_EQ(panelDay(*picker), day);
        EXPECT_EQ(picker->mydatePicker()->frame().y(), 320);
        ui::Driver::tap(*picker->mydatePicker()->cancelBtn());
        settle(1);
        navigation->popViewController(false);
        settle(0.1);
    }

    auto picker = openYears("2012年", "2014年");
    tapRow(picker->tableView(), 0);
    // The panel is open for row 0, so this tap must change neither the row being edited nor the
    // panel's day.
    tapRow(picker->tableView(), 1);
    EXPECT_EQ(picker->dateIndex(), 0);
    EXPECT_EQ(panelDay(*picker), "2012-01-01");
    ui::Driver::tap(*picker->mydatePicker()->cancelBtn());
    // Still sliding out.
    EXPECT_FALSE(picker->isTouchTableView());
    // Goes straight to the row handler instead of through a tap, which shows that the handler
    // itself refuses the row while the panel is moving.
    picker->tableView()->delegate()->tableViewDidSelectRowAtIndexPath(*picker->tableView(), { 0, 1 });
    EXPECT_EQ(picker->dateIndex(), 0);
    settle(1);
    EXPECT_EQ(picker->mydatePicker()->frame().y(), 960);
    EXPECT_EQ(shownValue(picker->tableView(), 0), "2012年");
    EXPECT_EQ(picker->startTimeString(), "2012年");
    tapRow(picker->tableView(), 1);
    EXPECT_EQ(picker->dateIndex(), 1);
    EXPECT_EQ(panelDay(*picker), "2014-01-01");
}

TEST_F(ResumePickersTest, TheFreeTextKeepsToFourHundredUnitsAndCountsWhatIsFree)
{
    struct Case {
        const char* name;
        std::string given;
        std::function<void(ui::TextView&)> change;
        // Counted in UTF-16 units, so one emoji adds 2: 397 + 2 = 399, which leaves 1 free.
        std::size_t length;
        std::string counter;
    };
    const auto typing = [](std::string typed) {
        // `typed` is captured by value because the returned function outlives the parameter. A
        // failed assertion leaves just this inner function, so the length and counter checks still
        // run.
        return [typed](ui::TextView& text) { ASSERT_TRUE(ui::Driver::typeText(text, typed)); };
    };
    const std::string a398(398, 'a');
    // The counter stops at 0 instead of going negative: a given text of 450 units shows "0/400",
    // not -50.
    for (const Case& c : {
             Case { "empty", "", [](ui::TextView&) { }, 0, "400/400" },
             Case { "ten typed", "", typing("一二三四五六七八九十"), 10, "390/400" },
             Case { "the 400th taken", std::string(399, 'a'), typing("b"), 400, "0/400" },
             Case { "the 401st refused", std::string(399, 'a'), typing("bc"), 400, "0/400" },
             Case { "a paste past the limit", a398,
                    [](ui::TextView& text) {
                        // 398 + 5 = 403 is past the limit, so the insert is refused as a whole,
                        // with no part of it taken. The counter reads 0 afterwards although the
                        // length is still 398.
                        text.becomeFirstResponder();
                        text.insertText("bcdef");
                    },
                    398, "0/400" },
             Case { "an emoji counts two", std::string(397, 'a'), typing("😀"), 399, "1/400" },
             Case { "over the limit: shown whole", std::string(450, 'a'), [](ui::TextView&) { }, 450, "0/400" },
             Case { "over the limit: one deleted", std::string(450, 'a'),
                    [](ui::TextView& text) {
                        // Deleting must work above the limit, even though 449 is still too long;
                        // otherwise an overlong text could not be shortened.
                        text.becomeFirstResponder();
                        text.deleteBackward();
                    },
                    449, "0/400" },
             Case { "over the limit: typing refused", std::string(450, 'a'), typing("b"), 450, "0/400" },
             Case { "over the limit: cut to 400", std::string(450, 'a'),
                    [](ui::TextView& text) {
                        text.becomeFirstResponder();
                        // Selects the 50 units from position 400 to the end, so one delete brings
                        // 450 down to exactly 400.
                        text.setSelectedRange({ 400, 50 });
                        text.deleteBackward();
                    },
                    400, "0/400" },
         }) {
        SCOPED_TRACE(c.name);
        auto editor = openText(c.given);
        c.change(*editor->textView());
        EXPECT_EQ(fnd::utf16Length(editor->text()), c.length);
        EXPECT_EQ(editor->numLabel()->text(), c.counter);
        navigation->popViewController(false);
        settle(0.1);
    }
}

TEST_F(ResumePickersTest, TheFreeTextAnswersOnlyOnConfirm)
{
    auto editor = openText("认真");
    EXPECT_EQ(editor->title(), "工作感想");
    ASSERT_TRUE(ui::Driver::typeText(*editor->textView(), "负责"));
    // The typed text is dropped here, and the next round starts again from the original text.
    ASSERT_TRUE(ui::ControllerDriver::tapBack(*navigation));
    settle();
    EXPECT_TRUE(opener->texts_.empty());

    editor = openText("认真");
    ASSERT_TRUE(ui::Driver::typeText(*editor->textView(), "负责"));
    tapRightItem(*editor);
    settle();
    EXPECT_EQ(opener->texts_, (std::vector<std::pair<std::string, long>> { { "认真负责", 4 } }));
    EXPECT_EQ(top(), list);
}

} // namespace
