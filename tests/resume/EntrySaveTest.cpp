/*
 * Runs the same save scenarios over five entry editors, which differ only in the data of the
 * editors() table: service methods, cache key, factory and request style. A scenario registers its
 * replies, opens a fresh editor, taps the right item and then compares alerts, cache, navigation
 * stack and veil. To look at a save in progress, the edit reply is held back until release() is
 * called. The fixture's methods hide the difference between enveloped and plain form requests, so
 * the tests themselves need no branches.
 */
#include "resume/AddTeacViewController.h"
#include "resume/AddWorkViewController.h"
#include "resume/AssociationViewController.h"
#include "resume/ClassViewController.h"
#include "resume/StudentUnionViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <algorithm>
#include <functional>

namespace {

using loopback::Reply;

// One editor as a row: how to open it, its service methods and its cache. The practice kinds
// post a plain form (no envelope: told by its path) and get their list under "list".
struct Editor {
    const char* name;
    const char* edit;
    const char* list;
    const char* cacheKey;
    // A factory and not an instance, because the scenarios need a new editor for every run.
    std::function<std::shared_ptr<BaseViewController>()> make;
    bool practice = false;
};

template <typename Practice>
std::shared_ptr<BaseViewController> newPracticeEntry()
{
    auto editor = Practice::create();
    editor->loadData();
    return editor;
}

// Built on the first call and then shared by reference. The last three rows have the same paths
// and cache key, so whatever one of them leaves behind is visible to the next unless a test resets
// it.
const std::vector<Editor>& editors()
{
    static const std::vector<Editor> rows = {
        { "education", "/resume/edu/edit", "/resume/edu/list", "QoUserEduData",
          [] {
              auto editor = AddTeacViewController::create();
              editor->loadData();
              return std::static_pointer_cast<BaseViewController>(editor);
          } },
        { "work", "/resume/work/edit", "/resume/work/list", "QoUserWorkData",
          [] { return std::static_pointer_cast<BaseViewController>(AddWorkViewController::create()); } },
        { "student union", "/resume/practice/edit", "/resume/practice/list", "QoUserExpData",
          newPracticeEntry<StudentUnionViewController>, true },
        { "association", "/resume/practice/edit", "/resume/practice/list", "QoUserExpData",
          newPracticeEntry<AssociationViewController>, true },
        { "class", "/resume/practice/edit", "/resume/practice/list", "QoUserExpData",
          newPracticeEntry<ClassViewController>, true },
    };
    return rows;
}

// The cast is unchecked: the screen must be a ResumeEntryEditor, as those made by editors() are.
std::shared_ptr<ui::ActivityIndicatorView> veilOf(const std::shared_ptr<BaseViewController>& screen)
{
    return std::static_pointer_cast<ResumeEntryEditor>(screen)->activityIndicator();
}

class EntrySaveTest : public ResumeFixture {
protected:
    void answerEdit(const Editor& kind, Reply reply)
    {
        if (kind.practice)
            service.onPath(kind.edit, std::move(reply));
        else
            service.on(kind.edit, std::move(reply));
    }

    // Makes the edit wait for release() before it answers.
    void holdEdit(const Editor& kind)
    {
        if (!kind.practice)
            return hold(kind.edit, Reply::success(fnd::Value::object()));
        // Does by hand for a path handler what hold() does for a service method. The caller must
        // have set released to false beforehand, or the reply goes out at once.
        holding_.emplace();
        service.onPath(kind.edit, [this](const loopback::ReceivedRequest&) {
            std::unique_lock lock(holdMutex);
            // The predicate covers spurious wakeups and also a release() that came before the
            // request arrived, where a bare wait would miss the notification.
            holdReleased.wait(lock, [this] { return released; });
            return Reply::success(fnd::Value::object());
        });
    }

    // The section's list as its service gives it.
    static Reply listReply(const Editor& kind, const fnd::Value& list)
    {
        return Reply::success(kind.practice ? fnd::Value { { "list", list } } : list);
    }

    std::size_t editsSent(const Editor& kind) const
    {
        if (!kind.practice)
            return service.requestsFor(kind.edit).size();
        // A plain form carries no envelope to name its method, so these requests are counted by
        // path.
        const auto sent = service.requests();
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [&](const auto& request) { return request.path == kind.edit; }));
    }
};

// The old and the fresh list differ so that the cache alone tells whether the list fetch after a
// save replaced it.
const fnd::Value kEntrySaveOldCache = fnd::Value::array({ { { "id", "old" } } });
const fnd::Value kEntrySaveFreshList = fnd::Value::array({ { { "id", "fresh" } } });

TEST_F(EntrySaveTest, OutcomesOfASave)
{
    enum class Answer { Saved, Refused, Offline, NotJson, SavedButListFailed };
    struct Case {
        const char* name;
        Answer answer;
        std::string alert;
        fnd::Value cache;
        bool popped;
    };
    // A refusal shows the service's own message "X", while a dropped connection and an unreadable
    // reply share one network alert. In all three the editor stays open and the cache is
    // untouched.
    const std::vector<Case> cases = {
        { "saved", Answer::Saved, "正确 / 添加成功!", kEntrySaveFreshList, true },
        { "refused", Answer::Refused, "提示 / X", kEntrySaveOldCache, false },
        { "offline", Answer::Offline, "提示 / 网络访问失败！", kEntrySaveOldCache, false },
        { "not JSON", Answer::NotJson, "提示 / 网络访问失败！", kEntrySaveOldCache, false },
        { "list failed", Answer::SavedButListFailed, "正确 / 添加成功!", kEntrySaveOldCache, true },
    };
    for (const Editor& kind : editors()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.name);
            restart();
            // Without this, a reply registered for an earlier case would still answer, above all
            // for the practice editors with their common path.
            service.removeAllHandlers();
            Common::setObjectToUserDefaultsWithKey(kEntrySaveOldCache, kind.cacheKey);
            switch (c.answer) {
            case Answer::Saved:
                answerEdit(kind, Reply::success(fnd::Value::object()));
                service.on(kind.list, listReply(kind, kEntrySaveFreshList));
                break;
            case Answer::Refused:
                answerEdit(kind, Reply::envelope(3001, "X"));
                break;
            case Answer::Offline:
                answerEdit(kind, Reply::dropConnection());
                break;
            case Answer::NotJson:
                answerEdit(kind, Reply::raw("<html>busy</html>"));
                break;
            // The entry counts as saved once the edit succeeds. A failing list fetch changes
            // neither the alert nor the pop; it only leaves the old cache in place.
            case Answer::SavedButListFailed:
                answerEdit(kind, Reply::success(fnd::Value::object()));
                service.on(kind.list, Reply::envelope(3001, "忙"));
                break;
            }
            auto editor = open(kind.make());
            tapRightItem(*editor);
            ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
            settle();
            EXPECT_EQ(alerts(), std::vector<std::string> { c.alert });
            EXPECT_EQ(Common::objectFromUserDefaults(kind.cacheKey), c.cache);
            // The cast gives both branches of the conditional a common pointer type.
            EXPECT_EQ(top(), c.popped ? std::static_pointer_cast<ui::ViewController>(list) : editor);
            EXPECT_FALSE(veilOf(editor)->isAnimating());
        }
    }
}

TEST_F(EntrySaveTest, WhileTheReplyIsHeldTheVeilSpinsAndASecondSaveSendsNothing)
{
    for (const Editor& kind : editors()) {
        SCOPED_TRACE(kind.name);
        restart();
        // The test expects exactly one edit, and the practice editors share a path, so requests of
        // the previous editor would be counted too.
        service.clearRequests();
        {
            std::lock_guard lock(holdMutex);
            // The release() for the previous editor left this true. It is cleared under the mutex
            // because the handler reads it on another thread.
            released = false;
        }
        holdEdit(kind);
        service.on(kind.list, listReply(kind, kEntrySaveFreshList));
        auto editor = open(kind.make());
        tapRightItem(*editor);
        ASSERT_TRUE(waitFor([&] { return editsSent(kind) == 1; }));
        settle();
        EXPECT_TRUE(veilOf(editor)->isAnimating());
        EXPECT_FALSE(veilOf(editor)->isHidden());
        EXPECT_TRUE(alerts().empty());
        // The second tap comes while the first reply is still held. Settling before release()
        // gives a wrongly sent second request time to arrive and be counted.
        tapRightItem(*editor);
        settle();
        release();
        ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        EXPECT_EQ(editsSent(kind), 1u);
        EXPECT_EQ(alerts(), std::vector<std::string> { "正确 / 添加成功!" });
    }
}

TEST_F(EntrySaveTest, ASaveEndingAfterItsEditorWasLeftShowsNothingAndPopsNothing)
{
    for (const Editor& kind : editors()) {
        SCOPED_TRACE(kind.name);
        restart();
        {
            std::lock_guard lock(holdMutex);
            released = false;
        }
        holdEdit(kind);
        service.on(kind.list, listReply(kind, kEntrySaveFreshList));
        // The editor stays alive (held here) after it was left.
        auto editor = open(kind.make());
        tapRightItem(*editor);
        ASSERT_TRUE(waitFor([&] { return editsSent(kind) > 0; }));
        ui::ControllerDriver::tapBack(*navigation);
        settle();
        // The reply may be released only once the editor is off the stack; otherwise this would
        // test an ordinary save.
        ASSERT_EQ(top(), list);
        release();
        // There is no alert to wait for here, since the point is that none appears, so a longer
        // fixed time is allowed for one to show up.
        settle(1);
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(top(), list);
        // A late pop or push would change the depth of the stack, which the check of the top
        // screen might not reveal.
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        // The entry was saved all the same, so the list shows it.
        EXPECT_EQ(Common::objectFromUserDefaults(kind.cacheKey), kEntrySaveFreshList);
    }
}

} // namespace
