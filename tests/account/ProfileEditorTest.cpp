/*
 * Drives the profile editor screen against a loopback service. The fixture serves one replaceable
 * record for every read, pushes an editor and waits until it has loaded; the tests then tap rows,
 * hand answers to the editor's setters and save. What a save sent is read from the service's
 * request log, what it kept from the stored user and the update flag. Handlers run beside the
 * test, so the record is shared under a mutex. The editor exists only after open(), and alerts
 * have to be taken before the next save, because save() is satisfied by any alert that is up.
 */
#include "account/BindingViewController.h"
#include "account/EditViewController.h"
#include "home/RecommendedJobsRefresh.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"
#include "resume/SexViewController.h"
#include "search/CityPageViewController.h"
#include "tests/account/AccountFlowFixture.h"
#include "views/InputViewController.h"
#include "views/SelectViewController.h"

#include <mutex>

namespace {

using loopback::Reply;

// Gender, city and work nature are codes here and names on screen: gender "1" is shown as 男.
// Several tests copy this record and remove or blank keys, and others compare against its literal
// values, so changing a value here also changes what they expect.
const fnd::Value kEditorRecord = {
    {"userId", "10001"},        {"userName", "13800138000"}, {"realName", "李明"},
    {"gender", "1"},            {"birthDay", "1994-05-12"},  {"email", "liming@example.com"},
    {"phoneNo", "13800138000"}, {"cityCode", "2000000000"},  {"jobIntent", "软件开发工程师"},
    {"jobType", "1"},           {"imgUrl", ""},
};

// The values serve both as row numbers in section 0 and as indexes into moreCellArray(), so their
// order must match the screen. Nature comes out as 8, the index the selection screen carries in
// its userInfo.
enum EditorRow { Account, Name, Sex, Birthday, Email, Phone, City, JobWanted, Nature };

// Tests store true under this key before saving, so a false read here afterwards shows that the
// flag was written in between.
bool updateFlag()
{
    return Common::boolFromUserDefaults(RecommendedJobsRefresh::kUserInfoIsUpdateKey);
}

class ProfileEditorTest : public AccountFlowFixture {
protected:
    void SetUp() override
    {
        AccountFlowFixture::SetUp();
        // The rows show names for the city and work nature codes. These tables are put in the
        // package directory before any editor is opened, so that the name lookups have data to
        // work on.
        for (const char* name : {"CityCode.plist", "WorkNature.plist"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        signIn("10001");
        // The handler copies `record` at the moment of each request, so setRecord() changes what
        // the next read returns without registering a new handler.
        service.on("/join/getBaseInfo", [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return Reply::success(record);
        });
    }

    // A fresh editor over the stack, once its reads at creation and at appearance are in.
    void open(fnd::Value first = kEditorRecord)
    {
        // The record has to be in place before create(), because the editor's first read starts at
        // creation.
        setRecord(std::move(first));
        // The request log keeps the reads of editors opened earlier in the same test. With two
        // reads already logged, for instance, the wait below asks for four, so old requests can't
        // satisfy it.
        const auto before = service.requestsFor("/join/getBaseInfo").size();
        editor = EditViewController::create();
        editor->setRightBtnType(1);
        push(editor);
        // A request is logged when it arrives, before its answer has been handled. The count alone
        // could therefore let the test go on too early, which is why the HUD must be down as well.
        settle([&] {
            return service.requestsFor("/join/getBaseInfo").size() >= before + 2 && !editor->HUD()->isShowing();
        });
    }

    // Changes only what the service will answer from now on; an open editor keeps its values until
    // it reads again. A null value is allowed and makes the read-back empty.
    void setRecord(fnd::Value next)
    {
        std::lock_guard lock(mutex);
        record = std::move(next);
    }

    // The advance after the tap gives the pushed screen or the birthday panel time to settle, so
    // callers can look at the navigation stack straight away.
    void tapRow(int row)
    {
        ui::ControllerDriver::tapRow(*editor->table(), {0, row});
        testing_support::advance(1);
    }

    // Reads the row's model value, not the drawn label. Text on the screen is checked separately
    // with showsText().
    std::string shown(int row) const { return fnd::stringValue(editor->moreCellArray()[row]["value"]); }

    // Works for accepted and failed saves alike, since both end in an alert. An alert left over
    // from an earlier step would end the wait at once, before the new reply is in.
    void save()
    {
        editor->rightNavItemClicked();
        settle([&] { return !ui::Application::shared().alerts().empty(); });
    }

    std::mutex mutex;
    fnd::Value record;
    // This is a second owner beside the navigation stack, so an editor is destroyed only when it
    // is popped and this pointer is reset or replaced.
    std::shared_ptr<EditViewController> editor;
};

TEST_F(ProfileEditorTest, TheNineRowsShowTheRecord)
{
    open();
    EXPECT_EQ(editor->title(), "基本资料");
    ASSERT_TRUE(editor->rightNavItem());
    EXPECT_EQ(editor->rightNavItem()->title(), "保存");
    ASSERT_EQ(editor->moreCellArray().size(), 9u);
    const std::vector<std::string> values = {"13800138000", "李明", "男", "1994-05-12", "liming@example.com",
                                             "13800138000", Common::getCityNameByCodeShowType("2000000000", 1),
                                             "软件开发工程师", Common::getItemByCodeWithType("1", "WorkNature")};
    // The expected names come from lookups over the copied tables. If a table were absent, an
    // empty name could equal an empty row, so both names must be non-empty before the rows are
    // compared.
    EXPECT_FALSE(values[City].empty());
    EXPECT_FALSE(values[Nature].empty());
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(shown(row), values[row]) << row;
    EXPECT_EQ(editor->table()->frame().y(), 94);
    EXPECT_TRUE(showsText("号的项为必填项"));
    EXPECT_TRUE(showsText("工作性质"));
    EXPECT_TRUE(showsText(values[City]));
    EXPECT_EQ(navigation->topViewController(), editor);
}

// The cases follow the order of the check: account, name, sex, birthday, city, job wanted, work
// nature. Where two required fields are lacking the earlier one is reported, so a record without
// realName and jobType asks for the name.
TEST_F(ProfileEditorTest, TheFirstMissingRequiredFieldIsReportedAndNothingIsSent)
{
    struct Case {
        std::vector<std::string> removed;
        std::vector<std::string> emptied;
        std::string caption;
    };
    // Blanking email and phoneNo along with jobType still reports the work nature, and a later
    // test saves without either, so these two are optional.
    const Case cases[] = {
        {{}, {"userName"}, "请填写绑定账号!"},
        {{"realName", "jobType"}, {}, "请填写姓名!"},
        {{"gender"}, {}, "请选择性别!"},
        {{"birthDay", "cityCode"}, {}, "请选择生日!"},
        {{}, {"cityCode"}, "请选择所在城市!"},
        {{"jobIntent"}, {}, "请输入求职意向!"},
        {{"jobType"}, {"email", "phoneNo"}, "请选择工作性质!"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.caption);
        fnd::Value lacking = kEditorRecord;
        // A key that is absent and a key holding an empty string must both count as missing, so
        // the cases use either form.
        for (const auto& key : row.removed)
            lacking.erase(key);
        for (const auto& key : row.emptied)
            lacking[key] = "";
        open(lacking);
        // The alert is read right after the tap without settling: the check is local and has to
        // answer before any request is made.
        editor->rightNavItemClicked();
        const auto shownAlerts = ui::Application::shared().alerts();
        ASSERT_EQ(shownAlerts.size(), 1u);
        EXPECT_EQ(shownAlerts[0]->title(), "提示");
        EXPECT_EQ(shownAlerts[0]->message(), "");
        ASSERT_EQ(shownAlerts[0]->numberOfButtons(), 1);
        // The text meant for the user is the caption of the single button; the message stays
        // empty, so looking at message() would miss it.
        EXPECT_EQ(shownAlerts[0]->buttonTitleAtIndex(0), row.caption);
        // Clears the alert so that the next case again finds exactly one.
        takeAlerts();
    }
    // A request sent by mistake would need a moment to reach the service, so the log is judged
    // after a quiet period.
    testing_support::runUntilQuiet(0.2);
    EXPECT_TRUE(service.requestsFor("/personal/baseinfo/edit").empty());
}

TEST_F(ProfileEditorTest, AnswersWriteTheirKeysAndInputsKeepTheirLimits)
{
    open();
    tapRow(Sex);
    auto sex = std::dynamic_pointer_cast<SexViewController>(navigation->topViewController());
    ASSERT_TRUE(sex);
    EXPECT_TRUE(sex->hidesBottomBarWhenPushed());
    // The record's gender "1" preselects the first entry. Tapping entry 1 below then has to write
    // code "2" and show 女.
    EXPECT_EQ(sex->sexList()[0]["isSelect"], 1) << "marked from the row";
    ui::ControllerDriver::tapRow(*sex->tableView(), {0, 1});
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->userInfo()["gender"], "2");
    EXPECT_EQ(shown(Sex), "女");
    EXPECT_TRUE(editor->isModify());
    // The setter takes the displayed word and stores its code, so 男 turns the "2" back into "1".
    editor->setSelectSex("男");
    EXPECT_EQ(editor->userInfo()["gender"], "1");

    struct Limit {
        int row;
        long max;
        const char* key;
    };
    // Each row number is passed on as the input screen's index, which ties the typed text to its
    // key when the answer comes back.
    for (const Limit& limit : {Limit{Name, 10, "realName"}, Limit{JobWanted, 15, "jobIntent"},
                               Limit{Email, 20, "email"}, Limit{Phone, 20, "phoneNo"}}) {
        SCOPED_TRACE(limit.key);
        tapRow(limit.row);
        auto input = std::dynamic_pointer_cast<InputViewController>(navigation->topViewController());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->max(), limit.max);
        EXPECT_EQ(input->index(), limit.row);
        EXPECT_EQ(input->inputField()->text(), shown(limit.row));
        EXPECT_TRUE(input->hidesBottomBarWhenPushed());
        // Typed one key at a time, as a person types: the field stops at its limit.
        input->setInputFieldWithString("");
        ASSERT_TRUE(input->inputField()->becomeFirstResponder());
        // Twenty-five keystrokes exceed the largest limit of 20, so each field has to cut: the
        // name keeps 10 of them, the job wanted 15.
        for (int key = 0; key < 25; ++key)
            input->inputField()->insertText("x");
        EXPECT_EQ(input->inputField()->text(), std::string(static_cast<std::size_t>(limit.max), 'x'));
        // The input screen's own PopViewController() hands the typed text to the editor; the
        // checks after it rely on that delivery.
        input->PopViewController();
        testing_support::advance(1);
        EXPECT_EQ(navigation->topViewController(), editor);
        EXPECT_EQ(editor->userInfo()[limit.key], std::string(static_cast<std::size_t>(limit.max), 'x'));
        EXPECT_EQ(shown(limit.row), editor->userInfo()[limit.key]);
    }

    tapRow(Nature);
    auto select = std::dynamic_pointer_cast<SelectViewController>(navigation->topViewController());
    ASSERT_TRUE(select);
    // The index 8 travels with the selection and returns with the answer. The
    // setSelectDataUserInfo() call below passes the same tag, and that is how its code ends up
    // under jobType.
    EXPECT_EQ(select->userInfo(), (fnd::Value{{"index", 8}}));
    EXPECT_EQ(select->touchdelegate(), editor);
    // Leaves the selection screen without choosing; the city and work nature answers are then
    // given through the editor's delegate methods directly.
    navigation->popViewController(false);
    testing_support::advance(1);
    editor->setSelectCityWithNar({{"cityCode", "1000000000"}, {"cityName", "北京"}});
    EXPECT_EQ(editor->userInfo()["cityCode"], "1000000000");
    editor->setSelectDataUserInfo({{"code", "3"}, {"value", "实习"}}, {{"index", 8}});
    EXPECT_EQ(editor->userInfo()["jobType"], "3");
}

// The panel slides in over the editor instead of being pushed, so a tap on another row could reach
// the table beneath. isTouchTableView() turns false while the panel is up and true again after
// confirm or cancel.
TEST_F(ProfileEditorTest, TheBirthdayPanelPresetsConfirmsAndHoldsRowTaps)
{
    fnd::Value noBirthday = kEditorRecord;
    noBirthday["birthDay"] = "";
    open(noBirthday);
    // Comparing formatted days ignores the time of day, which would differ between the picker's
    // date and now().
    const fnd::DateFormatter day("yyyy-MM-dd");
    tapRow(Birthday);
    EXPECT_FALSE(editor->isTouchTableView());
    EXPECT_EQ(editor->mydatePicker()->frame(), gfx::Rect(0, editor->view()->bounds().height() - 200, 320, 200));
    EXPECT_EQ(day.stringFromDate(editor->mydatePicker()->myDatePicker()->date()), day.stringFromDate(fnd::Date::now()))
        << "an empty birthday presets today";

    tapRow(Name);
    EXPECT_EQ(navigation->topViewController(), editor) << "rows wait while the panel is up";

    editor->mydatePicker()->myDatePicker()->setDate(*day.dateFromString("1995-03-08"));
    // Confirming formats the picker's date as yyyy-MM-dd, writes it to both the record and the
    // row, and moves the panel to its resting frame at y 960.
    editor->mydatePicker()->confirmBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    testing_support::advance(1);
    EXPECT_EQ(editor->userInfo()["birthDay"], "1995-03-08");
    EXPECT_EQ(shown(Birthday), "1995-03-08");
    EXPECT_EQ(editor->mydatePicker()->frame(), gfx::Rect(0, 960, 320, 140));
    EXPECT_TRUE(editor->isTouchTableView());

    // On reopening, the picker starts from the stored 1995-03-08 and not from today. Cancelling
    // must leave that value alone.
    tapRow(Birthday);
    EXPECT_EQ(day.stringFromDate(editor->mydatePicker()->myDatePicker()->date()), "1995-03-08");
    editor->mydatePicker()->cancelBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    testing_support::advance(1);
    EXPECT_EQ(editor->userInfo()["birthDay"], "1995-03-08");
    tapRow(Name);
    EXPECT_TRUE(std::dynamic_pointer_cast<InputViewController>(navigation->topViewController()))
        << "rows answer again once the panel is down";
}

TEST_F(ProfileEditorTest, TheRecordIsReadOnAppearancesOnlyUntilTheFirstChange)
{
    open();
    const auto reads = service.requestsFor("/join/getBaseInfo").size();
    // Covering and uncovering the editor makes it appear again. The quiet wait comes before the
    // HUD check because a hidden HUD is also what one sees before a read has begun.
    auto reappear = [&] {
        navigation->pushViewController(BaseViewController::create(), false);
        navigation->popViewController(false);
        testing_support::runUntilQuiet(0.3);
        settle([&] { return !editor->HUD()->isShowing(); });
    };
    setRecord([] {
        fnd::Value renamed = kEditorRecord;
        renamed["realName"] = "王芳";
        return renamed;
    }());
    reappear();
    EXPECT_EQ(service.requestsFor("/join/getBaseInfo").size(), reads + 1);
    EXPECT_EQ(shown(Name), "王芳");

    // The service still answers gender "1", so another read would put 男 back. An unchanged request
    // count and 女 in the row show that the first edit stops further reads.
    editor->setSelectSex("女");
    reappear();
    EXPECT_EQ(service.requestsFor("/join/getBaseInfo").size(), reads + 1);
    EXPECT_EQ(shown(Sex), "女") << "the edit stays";
}

TEST_F(ProfileEditorTest, TheBoundAccountOpensThePhoneBindingReturningToTheEditor)
{
    open();
    // The unsaved edit is made before leaving, so the return from the binding screen also proves
    // that this appearance doesn't reload the record over it.
    editor->setSelectSex("女");
    tapRow(Account);
    auto binding = std::dynamic_pointer_cast<BindingViewController>(navigation->topViewController());
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->flag(), 1);
    EXPECT_TRUE(binding->hidesBottomBarWhenPushed());
    binding->PopViewController();
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(shown(Sex), "女");

    tapRow(City);
    auto city = std::dynamic_pointer_cast<CityPageViewController>(navigation->topViewController());
    ASSERT_TRUE(city);
    EXPECT_EQ(city->touchdelegate(), editor);
    EXPECT_TRUE(city->hidesBottomBarWhenPushed());
}

// A save posts the fields, then reads the record again and stores that answer. The reply to the
// post is held back so that the state during the save can be examined.
TEST_F(ProfileEditorTest, ASaveSendsTheNineFieldsAndStoresTheRecordReadBack)
{
    fnd::Value lacking = kEditorRecord;
    lacking.erase("email");
    lacking.erase("phoneNo");
    open(lacking);
    // Shorter than the edited record on purpose: the stored user can equal it only if it came from
    // the read after the save. It is set after open(), so the editor itself never loads it before
    // saving.
    const fnd::Value readBack = {{"userId", "10001"}, {"realName", "李明"}, {"cityCode", "2000000000"}};
    setRecord(readBack);
    service.on("/personal/baseinfo/edit", [this](const loopback::ReceivedRequest&) {
        gate.wait();
        return Reply::success(fnd::Value::object());
    });
    editor->rightNavItemClicked();
    // The first request must have reached the service before the second tap; otherwise the test
    // would not be tapping during a save in progress.
    testing_support::runUntil([&] { return !service.requestsFor("/personal/baseinfo/edit").empty(); }, 5);
    testing_support::advance(1);
    EXPECT_TRUE(editor->HUD()->isShowing()) << "up while the service holds the reply";
    // Tapping save again while the reply is held must send nothing; the single logged request
    // below confirms it.
    editor->rightNavItemClicked();
    // The handler blocks until the gate opens, so waiting for the alert before this line could not
    // succeed.
    gate.open();
    settleAlert();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 更新成功"});
    EXPECT_FALSE(editor->HUD()->isShowing());
    const auto sent = service.requestsFor("/personal/baseinfo/edit");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].parameter);
    // The two erased fields go out as empty strings, so nine keys are sent even for an incomplete
    // record. The record's userName and imgUrl are not part of the request.
    EXPECT_EQ(*sent[0].parameter,
              (fnd::Value{{"userId", "10001"}, {"realName", "李明"}, {"gender", "1"}, {"birthDay", "1994-05-12"},
                          {"phoneNo", ""}, {"email", ""}, {"cityCode", "2000000000"},
                          {"jobIntent", "软件开发工程师"}, {"jobType", "1"}}));
    EXPECT_EQ(storedUser(), readBack);
    EXPECT_EQ(navigation->topViewController(), editor) << "the screen stays";
}

TEST_F(ProfileEditorTest, AFailedSaveStoresNothingAndAnEmptyReadBackKeepsTheRecord)
{
    open();
    const fnd::Value before = storedUser();
    // Starting from true makes it visible if a failed save clears the flag.
    Common::setObjectToUserDefaultsWithKey(true, RecommendedJobsRefresh::kUserInfoIsUpdateKey);
    editor->setSelectCityWithNar({{"cityCode", "1000000000"}});
    struct Case {
        Reply reply;
        std::string alert;
    };
    // A refusal by the service shows the service's own text. A dropped connection and a reply that
    // isn't a valid envelope share one network message.
    const Case cases[] = {
        {Reply::envelope(3001, "X"), "提示 / X"},
        {Reply::dropConnection(), "提示 / 请检查网络连接！"},
        {Reply::raw("<html>busy</html>"), "提示 / 请检查网络连接！"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        service.on("/personal/baseinfo/edit", row.reply);
        save();
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{row.alert});
        EXPECT_EQ(storedUser(), before);
        EXPECT_TRUE(updateFlag());
        EXPECT_EQ(editor->userInfo()["cityCode"], "1000000000") << "the edits stay";
    }
    service.on("/personal/baseinfo/edit", Reply::success(fnd::Value::object()));
    // The edit itself is accepted here, but the read after it returns null. The user still sees
    // success, and the stored record must not be replaced by nothing.
    setRecord(nullptr);
    save();
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"正确 / 更新成功"});
    EXPECT_EQ(storedUser(), before) << "a read-back of nothing keeps the stored record";
}

// The flag depends on the final values against the loaded ones, not on whether a setter ran: going
// to city 1000000000 and back to 2000000000 counts as no change, and a new name alone doesn't
// count either.
TEST_F(ProfileEditorTest, TheUpdateFlagSaysWhetherCityJobWantedOrWorkNatureChanged)
{
    service.on("/personal/baseinfo/edit", Reply::success(fnd::Value::object()));
    struct Case {
        std::string name;
        std::function<void(EditViewController&)> edit;
        bool changed;
    };
    const Case cases[] = {
        {"city", [](EditViewController& e) { e.setSelectCityWithNar({{"cityCode", "1000000000"}}); }, true},
        {"job wanted", [](EditViewController& e) { e.setInputIndex("测试工程师", JobWanted); }, true},
        {"nature", [](EditViewController& e) { e.setSelectDataUserInfo({{"code", "2"}}, {{"index", 8}}); }, true},
        {"city and back",
         [](EditViewController& e) {
             e.setSelectCityWithNar({{"cityCode", "1000000000"}});
             e.setSelectCityWithNar({{"cityCode", "2000000000"}});
         },
         false},
        {"name only", [](EditViewController& e) { e.setInputIndex("王芳", Name); }, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new editor for each case loads the unedited record, so edits from the previous case
        // can't affect the comparison.
        open();
        Common::setObjectToUserDefaultsWithKey(true, RecommendedJobsRefresh::kUserInfoIsUpdateKey);
        row.edit(*editor);
        save();
        takeAlerts();
        EXPECT_EQ(updateFlag(), row.changed);
    }
}

TEST_F(ProfileEditorTest, AReplyReachingAClosedEditorChangesNothing)
{
    open();
    service.on("/personal/baseinfo/edit", [this](const loopback::ReceivedRequest&) {
        gate.wait();
        return Reply::success(fnd::Value::object());
    });
    editor->rightNavItemClicked();
    testing_support::runUntil([&] { return !service.requestsFor("/personal/baseinfo/edit").empty(); }, 5);
    // The weak pointer shows whether anything, such as the pending request, still keeps the editor
    // alive once the stack and the fixture have let go.
    std::weak_ptr<EditViewController> gone = editor;
    navigation->popViewController(false);
    editor.reset();
    testing_support::advance(1);
    // The reply is released only after the editor is gone, so its completion runs without a screen
    // and must raise no alert.
    gate.open();
    testing_support::runUntilQuiet(0.5);
    testing_support::advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
}

} // namespace
