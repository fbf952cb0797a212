/*
 * Drives the practice editors from the kind menu or from a stored entry, and checks what they
 * show, what their save posts and which screen follows. Saving goes from the right bar item to the
 * edit request, then to a refetch of the list whose result lands in the QoUserExpData cache. The
 * fixture scripts both answers up front. Tests that loop over kinds call restart() for each pass,
 * and those that save also clear the request log, because save() reads the first edit request it
 * finds.
 */
#include "account/UserLoginViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"
#include "resume/AddPracticeViewController.h"
#include "resume/AssociationViewController.h"
#include "resume/AwardViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/ClassViewController.h"
#include "resume/PracticeViewController.h"
#include "resume/ResumeFormCell.h"
#include "resume/StudentUnionViewController.h"
#include "tests/resume/PracticeFixture.h"
#include "views/InputViewController.h"

#include <functional>
#include <map>

namespace {

using loopback::Reply;
using Field = PracticePostEditor::Field;

// Id 900 belongs to no entry used in these tests, so finding this list in the cache shows that it
// came from the refetch.
const fnd::Value kKindsFreshList = fnd::Value::array({ { { "practiceId", "900" }, { "type", "1" } } });

// Handles the kinds that save as a plain form post; the base fixture's upload() covers those that
// send a picture.
class PracticeKindsTest : public PracticeFixture {
protected:
    void SetUp() override
    {
        PracticeFixture::SetUp();
        answerSaves(kKindsFreshList);
    }

    // "保存" and the fields of the plain post it sent.
    std::map<std::string, std::string> save(PracticePostEditor& editor)
    {
        tapRightItem(editor);
        // An alert of either kind ends the wait, success or failure; whether a post went out is
        // settled by the search below.
        EXPECT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        for (const auto& request : service.requests()) {
            if (request.path == "/resume/practice/edit") {
                EXPECT_FALSE(request.envelope);
                EXPECT_EQ(request.httpMethod, "POST");
                // rfind with position 0 matches only at the start, so this is a prefix test that
                // still accepts a charset after the type.
                EXPECT_EQ(request.header("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
                // The returned map sorts by name and merges repeats, so the order on the wire is
                // kept separately, where a field sent twice would also show.
                sentOrder.clear();
                for (const auto& [name, value] : request.formFields)
                    sentOrder.push_back(name);
                return { request.formFields.begin(), request.formFields.end() };
            }
        }
        // An empty map means no edit request was logged; sentOrder then still holds the names from
        // the previous save.
        return {};
    }

    // The row comes from the editor itself, because the kinds do not share one layout: a class
    // entry, for one, sends no name.
    static std::string shownField(PracticePostEditor& editor, Field field)
    {
        return shownValue(editor.tableView(), editor.rowOf(field));
    }

    // Field names in the order they were posted, refreshed each time save() finds a request.
    std::vector<std::string> sentOrder;
};

TEST_F(PracticeKindsTest, TheMenuOffersTheFiveKindsEachOpeningItsEditorInAddMode)
{
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "添加");
    EXPECT_FALSE(menu->navigationItem().rightBarButtonItem());
    ASSERT_EQ(menu->table()->numberOfRowsInSection(0), 5);
    struct Case {
        const char* row;
        const char* title;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> isItsEditor;
    };
    // Row label and editor title are listed separately because they differ for the last kind: the
    // row reads 获奖 and its editor 奖项.
    const std::vector<Case> cases = {
        { "学生会", "学生会", [](const auto& s) { return std::dynamic_pointer_cast<StudentUnionViewController>(s) != nullptr; } },
        { "社团", "社团", [](const auto& s) { return std::dynamic_pointer_cast<AssociationViewController>(s) != nullptr; } },
        { "班级", "班级", [](const auto& s) { return std::dynamic_pointer_cast<ClassViewController>(s) != nullptr; } },
        { "证书", "证书", [](const auto& s) { return std::dynamic_pointer_cast<CCertificateViewController>(s) != nullptr; } },
        { "获奖", "奖项", [](const auto& s) { return std::dynamic_pointer_cast<AwardViewController>(s) != nullptr; } },
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.row);
        auto cell = std::dynamic_pointer_cast<ResumeFormCell>(menu->table()->cellForRowAtIndexPath({ 0, static_cast<int>(row) }));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel()->text(), c.row);
        EXPECT_EQ(cell->arrow()->frame(), (gfx::Rect { 300, 14, 7.5, 11 }));
        EXPECT_EQ(menu->table()->delegate()->tableViewHeightForRowAtIndexPath(*menu->table(), { 0, static_cast<int>(row) }), 44);

        tapRow(menu->table(), static_cast<int>(row));
        settle();
        auto editor = top();
        EXPECT_TRUE(c.isItsEditor(editor));
        EXPECT_EQ(editor->title(), c.title);
        EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
        // The selection must already be cleared while the editor covers the menu.
        EXPECT_FALSE(menu->table()->indexPathForSelectedRow());
        // Leaving without saving goes back to the menu.
        ui::ControllerDriver::tapBack(*navigation);
        settle();
        // Compares the pointer, so it must be the same menu instance and not a new one that looks
        // alike.
        EXPECT_EQ(top(), menu);
    }

    // The class editor is opened once more to check the defaults of a new entry: a filled-in
    // period and visibility to everyone, which the next test sees posted as viewScope "1".
    tapRow(menu->table(), 2);
    settle();
    auto classEditor = std::dynamic_pointer_cast<ClassViewController>(top());
    ASSERT_TRUE(classEditor);
    EXPECT_EQ(classEditor->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(shownValue(classEditor->tableView(), ClassViewController::PeriodRow), "2011年09月-2014年06月");
    EXPECT_EQ(shownValue(classEditor->tableView(), ClassViewController::VisibilityRow), "所有人可见");
    EXPECT_EQ(classEditor->tableView()->delegate()->tableViewHeightForRowAtIndexPath(*classEditor->tableView(),
                  { 0, ClassViewController::ThoughtsRow }), 100);
}

TEST_F(PracticeKindsTest, NewEntriesSavedUntouchedSendTheirKindsFieldsAndLandOnThePracticeList)
{
    struct Case {
        const char* name;
        int row;
        std::vector<std::string> order;
        std::map<std::string, std::string> fields;
    };
    // Fields that both kinds send when nothing was typed. practiceId goes out empty with
    // actionType "add", and the default period is posted in the same year-and-month form that the
    // row shows.
    const std::map<std::string, std::string> common = { { "actionType", "add" }, { "practiceId", "" },
        { "userId", "7" }, { "duty", "" }, { "workContent", "" }, { "startTime", "2011年09月" },
        { "endTime", "2014年06月" }, { "viewScope", "1" } };
    // insert() leaves existing keys alone, so a value given for one kind would win over the common
    // one.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(common.begin(), common.end());
        return more;
    };
    // The two kinds differ in the type code and in the name field: a student union entry sends
    // name even when empty, a class entry leaves it out altogether.
    for (const Case& c : {
             Case { "student union", 0,
                 { "actionType", "practiceId", "userId", "type", "name", "duty", "workContent", "startTime", "endTime", "viewScope" },
                 with({ { "type", "1" }, { "name", "" } }) },
             Case { "class", 2,
                 { "actionType", "practiceId", "userId", "type", "duty", "workContent", "startTime", "endTime", "viewScope" },
                 with({ { "type", "3" } }) } }) {
        SCOPED_TRACE(c.name);
        restart();
        service.clearRequests();
        // Without this, the list cached by the previous pass could satisfy the cache check below.
        Common::removeAnyFromUserDefaults("QoUserExpData");
        // The cast inside gives null if the row opened a picture editor, so rows 0 and 2 must stay
        // the plain post kinds.
        auto editor = openFromMenu<PracticePostEditor>(c.row);
        ASSERT_TRUE(editor);
        EXPECT_EQ(save(*editor), c.fields);
        EXPECT_EQ(sentOrder, c.order);
        EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
        EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), kKindsFreshList);
        // Past the menu, straight to the practice list.
        EXPECT_TRUE(waitFor([&] { return top() == practice; }, 2));
        // The root and the practice list; both the editor and the menu beneath it are gone.
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        // Dismisses the success alert so that it is not still up when the next kind is opened.
        ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
        settle(0.1);
    }
}

TEST_F(PracticeKindsTest, AStoredEntryShowsItsDatesAsMonthsAndSendsThemSoWithItsId)
{
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), "QoUserExpData");
    practice = open(PracticeViewController::create());
    auto editor = StudentUnionViewController::create();
    // The stored dates carry a day and viewScope is a number. The day is dropped, so 2012-09-01
    // shows and is sent as 2012年09月, and viewScope 0 shows as 仅企业可见 and goes out as the text "0".
    editor->setPracticeItem({ { "practiceId", "801" }, { "type", "1" }, { "name", "校学生会" }, { "duty", "部长" },
                              { "startTime", "2012-09-01" }, { "endTime", "2015-07-01" }, { "workContent", "策划" },
                              { "viewScope", 0 } });
    editor->setPracticeId(std::string("801"));
    editor->setNavTitle("学生会");
    // loadData() follows the setters, since the rows it prepares show the item's values.
    editor->loadData();
    open(editor);
    EXPECT_EQ(shownField(*editor, Field::Name), "校学生会");
    EXPECT_EQ(shownField(*editor, Field::Period), "2012年09月-2015年07月");
    EXPECT_EQ(shownField(*editor, Field::Visibility), "仅企业可见");
    // Nothing was edited, so this is a round trip: every stored value must come back out, with
    // "modify" and id 801 in place of "add" and an empty id.
    const auto sent = save(*editor);
    const std::map<std::string, std::string> expected = { { "actionType", "modify" }, { "practiceId", "801" },
        { "userId", "7" }, { "type", "1" }, { "name", "校学生会" }, { "duty", "部长" }, { "workContent", "策划" },
        { "startTime", "2012年09月" }, { "endTime", "2015年07月" }, { "viewScope", "0" } };
    EXPECT_EQ(sent, expected);
    // One screen down: the practice list it was opened from.
    EXPECT_TRUE(waitFor([&] { return top() == practice; }, 2));
}

TEST_F(PracticeKindsTest, ALongThoughtIsSizedNarrowerThanTheOtherRowsAndLeavesItsCaptionRoom)
{
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), "QoUserExpData");
    practice = open(PracticeViewController::create());
    auto editor = StudentUnionViewController::create();
    std::string thought;
    // Twelve copies of 16 characters give 192, far too many for one line of a 180 point label.
    for (int i = 0; i < 12; ++i)
        thought += "负责宣传部的活动策划与海报设计，";
    // The same long text fills both name and workContent, so a difference in width comes from the
    // row and not from its content.
    editor->setPracticeItem({ { "practiceId", "801" }, { "type", "1" }, { "name", thought }, { "duty", "部长" },
                              { "startTime", "2012-09-01" }, { "endTime", "2015-07-01" }, { "workContent", thought },
                              { "viewScope", 0 } });
    editor->setPracticeId(std::string("801"));
    editor->setNavTitle("学生会");
    editor->loadData();
    open(editor);
    auto valueFrame = [&](Field field) {
        auto cell = std::dynamic_pointer_cast<ResumeFormCell>(
            editor->tableView()->cellForRowAtIndexPath({ 0, editor->rowOf(field) }));
        // A missing cell gives an empty frame, which fails the lower width bounds below instead of
        // crashing.
        return cell ? cell->valueLabel()->frame() : gfx::Rect {};
    };
    const gfx::Rect thoughts = valueFrame(Field::Thoughts);
    EXPECT_LE(thoughts.width(), 180);
    EXPECT_GT(thoughts.width(), 160);
    // With the right edge at 290 and a width above 160 and up to 180, the left edge falls from 110
    // to just under 130, and the space before it is left to the caption.
    EXPECT_DOUBLE_EQ(thoughts.maxX(), 290);
    EXPECT_LE(thoughts.height(), 80);
    EXPECT_GT(valueFrame(Field::Name).width(), 180) << "the other rows keep their width";
}

TEST_F(PracticeKindsTest, StoredDatesInAnyKnownFormShowAsTheDateReaderGivesThem)
{
    struct Case {
        fnd::Value stored;
        std::string shown;
    };
    // Year and month in either notation come out as 2012年09月, and a bare year stays a bare year.
    // Text that cannot be read as a date, such as 九月, gives an empty string, just like an empty or
    // absent value.
    for (const Case& c : { Case { "2012-09", "2012年09月" }, Case { "2012年09月", "2012年09月" },
                           Case { "2012年", "2012年" }, Case { "", "" }, Case { "九月", "" }, Case { nullptr, "" } }) {
        SCOPED_TRACE(c.stored.dump());
        auto editor = ClassViewController::create();
        fnd::Value item = { { "practiceId", "803" }, { "endTime", "2014-06-01" } };
        // A null case leaves the key out of the item altogether, so it tests an absent startTime
        // and not a JSON null.
        if (!c.stored.is_null())
            item["startTime"] = c.stored;
        editor->setPracticeItem(item);
        editor->setPracticeId(std::string("803"));
        editor->loadData();
        // No screen is opened here; the prepared rows and the save entry are read directly. With
        // no readable start the dash remains, as in "-2014年06月", and the same empty text is what
        // would be saved.
        EXPECT_EQ(fnd::stringValue(editor->infoList()[ClassViewController::PeriodRow]["value"]), c.shown + "-2014年06月");
        EXPECT_EQ(fnd::stringValue(editor->saveEntry()["startTime"]), c.shown);
    }
}

TEST_F(PracticeKindsTest, EachKindSetsUpItsPickersAndTakesTheirAnswers)
{
    struct Case {
        const char* name;
        int row;
        const char* periodTitle;
        const char* firstYearRow;
    };
    // The captions vary by kind: 担任时间 titles the whole period screen for a student union but only
    // the first year row for a class.
    for (const Case& c : { Case { "student union", 0, "担任时间", "开始时间" }, Case { "class", 2, "担任时间段", "担任时间" } }) {
        SCOPED_TRACE(c.name);
        restart();
        service.clearRequests();
        auto editor = openFromMenu<PracticePostEditor>(c.row);
        ASSERT_TRUE(editor);

        // The post through the one-line input, as a person confirms it.
        tapRow(editor->tableView(), editor->rowOf(Field::Duty));
        auto input = std::dynamic_pointer_cast<InputViewController>(top());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->title(), "担任职务");
        // The input screen carries the row it was opened for, which must match the duty row of
        // this kind's layout.
        EXPECT_EQ(input->index(), editor->rowOf(Field::Duty));
        input->inputField()->setText("班长");
        tapRightItem(*input);
        settle();
        EXPECT_EQ(shownField(*editor, Field::Duty), "班长");

        tapRow(editor->tableView(), editor->rowOf(Field::Period));
        auto years = std::dynamic_pointer_cast<DateSelectViewController>(top());
        ASSERT_TRUE(years);
        EXPECT_EQ(years->navTitleString(), c.periodTitle);
        EXPECT_EQ(fnd::stringValue(years->dateList()[0]["title"]), c.firstYearRow);
        EXPECT_EQ(fnd::stringValue(years->dateList()[1]["title"]), "结束时间");
        // Only the start is picked; the end keeps its default, so the result mixes both forms.
        tapRow(years->tableView(), 0);
        years->mydatePicker()->myDatePicker()->spinToDate(*fnd::DateFormatter("yyyy-MM-dd").dateFromString("2013-07-01"));
        ui::Driver::tap(*years->mydatePicker()->confirmBtn());
        settle(1);
        // Confirming the wheel only fills the row on the period screen; this second confirmation
        // hands the period back to the editor.
        tapRightItem(*years);
        settle();
        EXPECT_EQ(top(), editor);
        // The picker was set to 2013-07-01 but its answer keeps the year alone, while the
        // untouched end still shows its month.
        EXPECT_EQ(shownField(*editor, Field::Period), "2013年-2014年06月");

        const auto sent = save(*editor);
        EXPECT_EQ(sent.at("duty"), "班长");
        EXPECT_EQ(sent.at("startTime"), "2013年");
        EXPECT_EQ(sent.at("endTime"), "2014年06月");
        EXPECT_EQ(sent.count("name"), c.row == 0 ? 1u : 0u);
    }
}

TEST_F(PracticeKindsTest, SignedOutEveryKindsSaveOpensTheSignInScreenAndSendsNothing)
{
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        restart();
        // The previous pass ended signed out, so user 7 is put back before the menu is opened.
        fnd::UserDefaults::standard().setObject(UserDataManager::kUserDataKey, { { "userId", "7" } });
        auto menu = openMenu();
        ASSERT_TRUE(menu);
        tapRow(menu->table(), row);
        settle();
        // Cast to the base that plain and picture editors share, since this loop runs through all
        // five kinds.
        auto editor = std::dynamic_pointer_cast<ResumeEntryEditor>(top());
        ASSERT_TRUE(editor);
        // A named entry with a picture: only the sign-in is missing.
        if (auto pictured = std::dynamic_pointer_cast<PracticePictureEditor>(editor)) {
            pictured->setInputIndex("证书", PracticePictureEditor::NameRow);
            pickFromAlbum(*pictured, gfx::Image::filled(gfx::Color::white(), { 20, 20 }));
        }
        // Signing out happens only once the editor is open and filled, so it is the save itself
        // that has to notice.
        UserDataManager::sharedUserDataManager()->logout();
        service.clearRequests();
        tapRightItem(*editor);
        settle();
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
        ASSERT_TRUE(signIn);
        // The editor is the sign-in screen's delegate, so it is the one to hear back from it.
        EXPECT_EQ(signIn->delegate(), editor);
        // The log was cleared after signing out, so zero covers requests of any kind, not just the
        // edit.
        EXPECT_EQ(service.requestCount(), 0u);
        EXPECT_TRUE(alerts().empty());
    }
}

} // namespace
