/*
 * Drives the education entry editor with simulated taps against a loopback service, then checks
 * what its rows show, what it posts and which screen ends up on top. A test registers the replies
 * it needs on service, opens the editor blank or with a stored entry, and taps rows or the right
 * bar item. Replies and transitions finish asynchronously, so waitFor() or settle() has to come
 * before the expectations that depend on them. Results are read back from the recorded requests,
 * the collected alerts, the navigation stack and the QoUserEduData cache.
 */
#include "resume/AddTeacViewController.h"
#include "resume/DateSelectViewController.h"
#include "tests/resume/ResumeFixture.h"
#include "views/SchoolSelectViewController.h"
#include "views/SelectViewController.h"

#include <future>

namespace {

using loopback::Reply;

// The dates carry a full day on purpose: the editor is expected to cut them to years, so
// 2012-09-01 and 2016-07-01 show as "2012-2016" and are sent as "2012" and "2016".
const fnd::Value kStoredEntry = { { "eduId", "501" },
                                  { "universityId", "10007" },
                                  { "universityName", "北京理工大学" },
                                  { "majorId", "080901" },
                                  { "majorName", "计算机科学与技术" },
                                  { "graduateId", "4" },
                                  { "graduateName", "本科" },
                                  { "enrolDate", "2012-09-01" },
                                  { "graduateDate", "2016-07-01" } };

class EducationEditorTest : public ResumeFixture {
protected:
    // Sets neither an item nor an id, which is what makes a later save go out as "add" with an
    // empty eduId.
    std::shared_ptr<AddTeacViewController> openNew()
    {
        auto editor = AddTeacViewController::create();
        editor->loadData();
        editor->setNavTitle("添加");
        return open(editor);
    }

    std::shared_ptr<AddTeacViewController> openStored()
    {
        auto editor = AddTeacViewController::create();
        // The item and the id are set separately, both before loadData(). With them in place a
        // save is expected to go out as "modify" with eduId 501.
        editor->setEduItem(kStoredEntry);
        editor->setEduId("501");
        editor->loadData();
        editor->setNavTitle("修改");
        return open(editor);
    }

    // A successful edit is followed by a fetch of the whole list, so a save needs both replies.
    // The list reply is what ends up in the cache; by default it holds just the stored entry.
    void answerSaves(const fnd::Value& list = fnd::Value::array({ kStoredEntry }))
    {
        service.on("/resume/edu/edit", Reply::success(fnd::Value::object()));
        service.on("/resume/edu/list", Reply::success(list));
    }

    void save(AddTeacViewController& editor)
    {
        tapRightItem(editor);
        // The alert marks the end of the save, so none may be recorded before the tap or this wait
        // ends at once. settle() then gives the screen change that follows time to finish.
        waitFor([&] { return !alerts().empty(); });
        settle();
    }
};

TEST_F(EducationEditorTest, TheMajorListIsFetchedUnderTheVeilWhichHoldsTheOtherRows)
{
    // The handler blocks on this promise, which lets the test inspect the editor in the middle of
    // a request. If an assertion leaves the test early, destroying the promise makes the shared
    // state ready and the handler's wait() ends as well.
    std::promise<void> release;
    // Kept in an optional so that reset() can end the hold in the middle of the test, right after
    // the reply is released, and not only at the end of the scope.
    std::optional<testing_support::WorkHold> holding(std::in_place);
    // A shared_future can be copied into the handler and waited on by repeated calls; a plain
    // future allows neither.
    std::shared_future<void> released = release.get_future().share();
    service.on("/dict/major/list", [released](const loopback::ReceivedRequest&) {
        released.wait();
        return Reply::success({ { { "majorId", "080901" }, { "majorName", "计算机科学与技术" } } });
    });
    auto editor = openNew();
    tapRow(editor->tableView(), AddTeacViewController::MajorRow);
    // Once the request has been received, its reply is certain to be pending, so the veil checks
    // below can't run too early or too late.
    ASSERT_TRUE(waitFor([&] { return !service.requestsFor("/dict/major/list").empty(); }));
    EXPECT_TRUE(editor->activityIndicator()->isAnimating());
    EXPECT_FALSE(editor->activityIndicator()->isHidden());
    // The degree list is packaged and normally opens without a fetch, so the editor still being on
    // top shows that the tap was swallowed and not merely slow.
    tapRow(editor->tableView(), AddTeacViewController::DegreeRow);
    EXPECT_EQ(top(), editor) << "the veil takes the tap";

    release.set_value();
    holding.reset();
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SelectViewController>(top()) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<SelectViewController>(top())->title(), "专业");
    EXPECT_FALSE(editor->activityIndicator()->isAnimating());
}

TEST_F(EducationEditorTest, ANewEntrySavedAtOnceSendsTheTwelveKeysAndGoesBackToTheList)
{
    answerSaves();
    auto editor = openNew();
    EXPECT_EQ(editor->title(), "添加");
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2011-2014");
    save(*editor);

    const fnd::Value sent = lastParameter("/resume/edu/edit");
    // The whole object is compared, so a missing or an additional key fails too. Rows left
    // untouched send empty ids, while the years send their defaults: "2011-2014" on screen becomes
    // "2011" and "2014".
    const fnd::Value expected = { { "actionType", "add" }, { "userId", "7" }, { "realName", "张三" },
                                  { "gender", "1" }, { "eduId", "" }, { "universityId", "" },
                                  { "majorId", "" }, { "graduateId", "" }, { "enrolDate", "2011" },
                                  { "graduateDate", "2014" }, { "isDefault", "1" }, { "viewScope", "1" } };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(lastParameter("/resume/edu/list"), fnd::Value({ { "userId", "7" } }));
    // The cache takes the reply of the list fetch, not the values that were posted.
    EXPECT_EQ(Common::objectFromUserDefaults("QoUserEduData"), fnd::Value::array({ kStoredEntry }));
    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    EXPECT_EQ(top(), list);
}

TEST_F(EducationEditorTest, AStoredEntryOpensWithItsValuesAndIsSentAsAModification)
{
    answerSaves();
    auto editor = openStored();
    EXPECT_EQ(shownValue(editor->tableView(), 0), "北京理工大学");
    EXPECT_EQ(shownValue(editor->tableView(), 1), "计算机科学与技术");
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2012-2016");
    EXPECT_EQ(shownValue(editor->tableView(), 3), "本科");
    save(*editor);

    const fnd::Value sent = lastParameter("/resume/edu/edit");
    EXPECT_EQ(sent["actionType"], "modify");
    EXPECT_EQ(sent["eduId"], "501");
    EXPECT_EQ(sent["universityId"], "10007");
    EXPECT_EQ(sent["majorId"], "080901");
    EXPECT_EQ(sent["graduateId"], "4");
    EXPECT_EQ(sent["enrolDate"], "2012");
    EXPECT_EQ(sent["graduateDate"], "2016");
    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
}

TEST_F(EducationEditorTest, EachPickerOpensWithTheRowsValueAndItsChoiceIsShownAndSent)
{
    answerSaves();
    service.on("/dict/major/list",
        Reply::success({ { { "majorId", "080901" }, { "majorName", "计算机科学与技术" } },
                         { { "majorId", "020101" }, { "majorName", "经济学" } } }));
    // One editor goes through all the pickers, so the save at the end also proves that a later
    // choice doesn't disturb an earlier one.
    auto editor = openNew();

    // School: nothing marked before the first choice, the chosen school's region after it.
    tapRow(editor->tableView(), AddTeacViewController::SchoolRow);
    auto school = std::dynamic_pointer_cast<SchoolSelectViewController>(top());
    ASSERT_TRUE(school);
    for (const auto& area : school->areaList())
        EXPECT_EQ(fnd::intValue(area["isSelect"]), 0) << area.dump();
    // Calls the delegate directly in place of tapping through regions and schools. The regionCode
    // matters for the second opening, where it decides which area is marked.
    school->schoolDelegate()->setselectSchool(
        { { "universityId", "10007" }, { "universityName", "北京理工大学" }, { "regionCode", "2000000000" } });
    // The direct delegate call leaves the school screen on top, so it has to be popped by hand
    // before the editor's rows can be tapped again.
    navigation->popViewController(false);
    settle(0.1);
    EXPECT_EQ(shownValue(editor->tableView(), 0), "北京理工大学");
    tapRow(editor->tableView(), AddTeacViewController::SchoolRow);
    school = std::dynamic_pointer_cast<SchoolSelectViewController>(top());
    ASSERT_TRUE(school);
    // Counting is needed because the comparison inside the loop would also pass if no area were
    // marked at all.
    int marked = 0;
    for (const auto& area : school->areaList()) {
        if (fnd::intValue(area["isSelect"]) == 1) {
            ++marked;
            EXPECT_EQ(fnd::stringValue(area["cityCode"]), "2000000000");
        }
    }
    EXPECT_EQ(marked, 1);
    navigation->popViewController(false);
    settle(0.1);

    // Years: the picker gets the Part's rows, and a picked pair comes back as "yyyy年".
    tapRow(editor->tableView(), AddTeacViewController::YearsRow);
    auto years = std::dynamic_pointer_cast<DateSelectViewController>(top());
    ASSERT_TRUE(years);
    // The two forms differ: the rows carry "2011年", while the start and end strings checked below
    // are the bare "2011".
    EXPECT_EQ(years->dateList(), fnd::Value({ { { "title", "入学时间" }, { "value", "2011年" } },
                                              { { "title", "毕业时间" }, { "value", "2014年" } } }));
    EXPECT_EQ(years->navTitleString(), "入学时间");
    EXPECT_EQ(years->backString(), "返回");
    EXPECT_EQ(years->startTimeString(), "2011");
    EXPECT_EQ(years->endTimeString(), "2014");
    EXPECT_TRUE(years->hidesBottomBarWhenPushed());
    // Set with the suffix, as the picker gives them back. The editor has to strip it: "2012年" and
    // "2016年" become "2012-2016" in the row and "2012" and "2016" in the request.
    years->setStartTimeString("2012年");
    years->setEndTimeString("2016年");
    tapRightItem(*years);
    settle();
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2012-2016");

    // Major: fetched under the veil, then listed.
    tapRow(editor->tableView(), AddTeacViewController::MajorRow);
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SelectViewController>(top()) != nullptr; }));
    auto majors = std::dynamic_pointer_cast<SelectViewController>(top());
    EXPECT_EQ(majors->title(), "专业");
    ASSERT_EQ(majors->menuList().size(), 2u);
    // Row 1 is expected to be 080901 although the reply names that major first, so the screen's
    // order is not the order of the reply.
    ui::ControllerDriver::tapRow(*majors->tableView(), { 0, 1 });
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 1), "计算机科学与技术");
    EXPECT_FALSE(editor->activityIndicator()->isAnimating());

    // Degree: the packaged list, "本科" is code 4.
    tapRow(editor->tableView(), AddTeacViewController::DegreeRow);
    auto degrees = std::dynamic_pointer_cast<SelectViewController>(top());
    ASSERT_TRUE(degrees);
    // The row is looked up by its text, so the test doesn't depend on the order of the packaged
    // list. The -1 stays if nothing matches, and the assertion below then stops before a negative
    // row is tapped.
    int bachelor = -1;
    for (std::size_t row = 0; row < degrees->menuList().size(); ++row) {
        if (degrees->menuList()[row]["value"] == "本科")
            bachelor = static_cast<int>(row);
    }
    ASSERT_GE(bachelor, 0);
    ui::ControllerDriver::tapRow(*degrees->tableView(), { 0, bachelor });
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 3), "本科");

    save(*editor);
    const fnd::Value sent = lastParameter("/resume/edu/edit");
    EXPECT_EQ(sent["universityId"], "10007");
    EXPECT_EQ(sent["majorId"], "080901");
    EXPECT_EQ(sent["graduateId"], "4");
    EXPECT_EQ(sent["enrolDate"], "2012");
    EXPECT_EQ(sent["graduateDate"], "2016");
}

TEST_F(EducationEditorTest, GoingBackFromTheYearPickerWithoutAChoiceKeepsTheYears)
{
    auto editor = openStored();
    tapRow(editor->tableView(), AddTeacViewController::YearsRow);
    ASSERT_TRUE(std::dynamic_pointer_cast<DateSelectViewController>(top()));
    // This is the same item that commits a choice in the picker test. Here it hands back the years
    // the picker was opened with, so the row must stay as it was.
    tapRightItem(*top());
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2012-2016");
}

TEST_F(EducationEditorTest, AFailedMajorFetchShowsTheNetworkAlertAndOpensNoList)
{
    // An error envelope and a dropped connection must look the same to the user: the service's own
    // message "忙" is not shown, only the network alert.
    for (bool reachable : { true, false }) {
        SCOPED_TRACE(reachable);
        // The second pass again expects exactly one alert, so it relies on restart() to begin with
        // an empty record.
        restart();
        service.on("/dict/major/list", reachable ? Reply::envelope(3001, "忙") : Reply::dropConnection());
        auto editor = openNew();
        tapRow(editor->tableView(), AddTeacViewController::MajorRow);
        ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
        EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请检查网络连接！" });
        EXPECT_EQ(top(), editor);
        EXPECT_FALSE(editor->activityIndicator()->isAnimating());
    }
}

} // namespace
