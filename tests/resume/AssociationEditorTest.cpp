/*
 * Walks the association editor through taps on its view controllers against a loopback service,
 * then checks the posted form, the alerts, the cached list and the screen left on top. openNew
 * goes from the practice list through the kind menu to a new entry; save presses the right bar
 * item and hands back the fields that reached the edit path. The two share the practice member,
 * which tests compare with the top screen after a save. The outcome test skips the menu: it gives
 * the editor a stored record and swaps the service's replies for each case.
 */
#include "platform/net/HttpRequest.h"
#include "resume/AddPracticeViewController.h"
#include "resume/AssociationViewController.h"
#include "resume/AuthorityViewController.h"
#include "resume/DateSelectViewController.h"
#include "resume/PracticeViewController.h"
#include "service/ProtocolBase.h"
#include "tests/resume/ResumeFixture.h"

#include <mutex>
#include <vector>

namespace {

using loopback::Reply;

// The id and type differ from those in kOldCache, so a cache check can tell a fetched list from
// one left untouched.
const fnd::Value kFreshList = fnd::Value::array({ { { "practiceId", "900" }, { "type", "2" } } });
const fnd::Value kOldCache = fnd::Value::array({ { { "practiceId", "1" }, { "type", "1" } } });

class AssociationEditorTest : public ResumeFixture {
protected:
    void SetUp() override
    {
        ResumeFixture::SetUp();
        // The edit post arrives as plain form fields, not as an envelope, which save checks on the
        // received request.
        service.onPath("/resume/practice/edit", Reply::success(fnd::Value::object()));
        service.on("/resume/practice/list", Reply::success({ { "list", kFreshList } }));
    }

    // The practice list, the kind menu and a new association editor, as a person reaches it.
    std::shared_ptr<AssociationViewController> openNew()
    {
        // Kept in the member so that a test can later check that a save leads back to this very
        // screen.
        practice = open(PracticeViewController::create());
        tapRow(practice->tableView(), 0);
        auto menu = std::dynamic_pointer_cast<AddPracticeViewController>(top());
        // GoogleTest's fatal assertions need a function returning void, so this check is non-fatal
        // and callers assert the returned editor.
        EXPECT_TRUE(menu);
        tapRow(menu->table(), 1);
        settle();
        return std::dynamic_pointer_cast<AssociationViewController>(top());
    }

    // Returns the first edit request on record, or no fields if there is none. Call it with no
    // alert up, since the wait ends as soon as one exists.
    loopback::Fields save(AssociationViewController& editor)
    {
        tapRightItem(editor);
        EXPECT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        const auto sent = service.requests();
        for (const auto& request : sent) {
            if (request.path == "/resume/practice/edit") {
                EXPECT_FALSE(request.envelope);
                return request.formFields;
            }
        }
        return {};
    }

    std::shared_ptr<PracticeViewController> practice;
};

TEST_F(AssociationEditorTest, ANewEntrySavedAtOnceSendsTheFormAndLandsOnThePracticeList)
{
    // Guards the vector in case the observer runs on a thread other than the test's.
    std::mutex timeoutsMutex;
    std::vector<double> formTimeouts;
    ProtocolBase::setSendObserver([&](const net::HttpRequest& request) {
        if (request.url().ends_with("/resume/practice/edit")) {
            std::lock_guard lock(timeoutsMutex);
            formTimeouts.push_back(request.timeOutSeconds());
        }
    });
    auto editor = openNew();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "社团");
    EXPECT_EQ(shownValue(editor->tableView(), 2), "2011年09月-2014年06月");
    EXPECT_EQ(shownValue(editor->tableView(), 3), "所有人可见");
    // An entry without an id sends an empty practiceId, and unfilled texts go out as empty fields
    // instead of being left out. The one period row splits into startTime and endTime.
    const loopback::Fields expected = { { "actionType", "add" }, { "practiceId", "" }, { "userId", "7" },
                                        { "type", "2" },        { "name", "" },        { "duty", "" },
                                        { "workContent", "" },  { "startTime", "2011年09月" },
                                        { "endTime", "2014年06月" }, { "viewScope", "1" } };
    EXPECT_EQ(save(*editor), expected);
    // The observer holds references to locals of this test, so it must be gone before they are,
    // and before the vector is read without the lock.
    ProtocolBase::setSendObserver({});
    // Comparing with a one-element vector also proves that the form was posted exactly once.
    EXPECT_EQ(formTimeouts, std::vector<double> { ProtocolBase::kFormTimeOutSeconds });
    EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), kFreshList);
    EXPECT_EQ(lastParameter("/resume/practice/list"), fnd::Value({ { "userId", "7" }, { "type", "" } }));
    EXPECT_TRUE(waitFor([&] { return top() == practice; }));
    EXPECT_EQ(practice->practiceList().size(), 2u);
}

TEST_F(AssociationEditorTest, PickedYearsAndVisibilityGoOutAsTheyCame)
{
    auto editor = openNew();
    ASSERT_TRUE(editor);
    tapRow(editor->tableView(), AssociationViewController::PeriodRow);
    auto period = std::dynamic_pointer_cast<DateSelectViewController>(top());
    ASSERT_TRUE(period);
    EXPECT_EQ(period->navTitleString(), "担任时间");
    EXPECT_EQ(period->startTimeString(), "2011年09月");
    // A year without a month must pass through unchanged: "2012年" is expected in the form exactly
    // so.
    period->setStartTimeString("2012年");
    period->setEndTimeString("2015年");
    tapRightItem(*period);
    settle();
    tapRow(editor->tableView(), AssociationViewController::VisibilityRow);
    auto visibility = std::dynamic_pointer_cast<AuthorityViewController>(top());
    ASSERT_TRUE(visibility);
    // Row 0 is the companies-only choice, which is sent as viewScope "0"; the default shown to
    // everyone is "1".
    tapRow(visibility->tableView(), 0);
    settle();
    EXPECT_EQ(shownValue(editor->tableView(), 3), "仅企业可见");
    EXPECT_EQ(editor->tableView()->delegate()->tableViewHeightForRowAtIndexPath(*editor->tableView(), { 0, 4 }), 100);

    const auto sent = save(*editor);
    const std::map<std::string, std::string> fields(sent.begin(), sent.end());
    EXPECT_EQ(fields.at("startTime"), "2012年");
    EXPECT_EQ(fields.at("endTime"), "2015年");
    EXPECT_EQ(fields.at("viewScope"), "0");
}

TEST_F(AssociationEditorTest, OutcomesOfASave)
{
    enum class Answer { Saved, Refused, Offline, SavedButListFailed };
    struct Case {
        const char* name;
        Answer answer;
        std::string alert;
        fnd::Value cache;
        bool back;
    };
    // A failed list fetch after a good save still reports success and goes back, but leaves the
    // old cache. A failed save keeps both the cache and the editor.
    for (const Case& c : { Case { "modified", Answer::Saved, "正确 / 添加成功!", kFreshList, true },
                           Case { "refused", Answer::Refused, "提示 / X", kOldCache, false },
                           Case { "offline", Answer::Offline, "提示 / 网络访问失败！", kOldCache, false },
                           Case { "list failed", Answer::SavedButListFailed, "正确 / 添加成功!", kOldCache, true } }) {
        SCOPED_TRACE(c.name);
        // The alerts are compared as a whole list and save waits for the first one, so no case may
        // inherit an alert from the one before.
        restart();
        service.removeAllHandlers();
        service.onPath("/resume/practice/edit", c.answer == Answer::Refused ? Reply::envelope(3001, "X")
                                                : c.answer == Answer::Offline ? Reply::dropConnection()
                                                                              : Reply::success(fnd::Value::object()));
        service.on("/resume/practice/list", c.answer == Answer::SavedButListFailed
                                                ? Reply::envelope(3001, "忙")
                                                : Reply::success({ { "list", kFreshList } }));
        Common::setObjectToUserDefaultsWithKey(kOldCache, "QoUserExpData");
        practice = open(PracticeViewController::create());
        auto editor = AssociationViewController::create();
        // The record goes in before loadData, and the editor is opened on top of the practice list
        // so that a good save has a screen to return to. The start has a day and the end has none,
        // yet both show as year and month.
        editor->setPracticeItem({ { "practiceId", "12" }, { "type", "2" }, { "name", "摄影社" }, { "duty", "社长" },
                                  { "startTime", "2013-09-01" }, { "endTime", "2014-06" }, { "viewScope", "0" } });
        editor->setPracticeId("12");
        editor->setNavTitle("社团");
        editor->loadData();
        open(editor);
        EXPECT_EQ(shownValue(editor->tableView(), 2), "2013年09月-2014年06月");
        const auto sent = save(*editor);
        const std::map<std::string, std::string> fields(sent.begin(), sent.end());
        // Nothing is asked of the fields when the connection drops; at() would throw if save had
        // returned none.
        if (c.answer != Answer::Offline) {
            EXPECT_EQ(fields.at("actionType"), "modify");
            EXPECT_EQ(fields.at("practiceId"), "12");
            EXPECT_EQ(fields.at("name"), "摄影社");
            EXPECT_EQ(fields.at("viewScope"), "0");
        }
        EXPECT_EQ(alerts(), std::vector<std::string> { c.alert });
        EXPECT_EQ(Common::objectFromUserDefaults("QoUserExpData"), c.cache);
        // The casts give both branches one type, as pointers to two unrelated controllers have no
        // common one.
        EXPECT_TRUE(waitFor([&] { return top() == (c.back ? std::static_pointer_cast<ui::ViewController>(practice)
                                                          : std::static_pointer_cast<ui::ViewController>(editor)); },
            2));
        EXPECT_EQ(shownValue(editor->tableView(), 0), "摄影社");
    }
}

} // namespace
