#include "resume/AddTeacViewController.h"
#include "resume/AddWorkViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <functional>

namespace {

using loopback::Reply;

// One editor as a row: how to open it, its service methods and its cache.
struct Editor {
    const char* name;
    const char* edit;
    const char* list;
    const char* cacheKey;
    std::function<std::shared_ptr<BaseViewController>()> make;
};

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
    };
    return rows;
}

std::shared_ptr<ui::ActivityIndicatorView> veilOf(const std::shared_ptr<BaseViewController>& screen)
{
    return std::static_pointer_cast<ResumeEntryEditor>(screen)->activityIndicator();
}

using EntrySaveTest = ResumeFixture;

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
            service.removeAllHandlers();
            Common::setObjectToUserDefaultsWithKey(kEntrySaveOldCache, kind.cacheKey);
            switch (c.answer) {
            case Answer::Saved:
                service.on(kind.edit, Reply::success(fnd::Value::object()));
                service.on(kind.list, Reply::success(kEntrySaveFreshList));
                break;
            case Answer::Refused:
                service.on(kind.edit, Reply::envelope(3001, "X"));
                break;
            case Answer::Offline:
                service.on(kind.edit, Reply::dropConnection());
                break;
            case Answer::NotJson:
                service.on(kind.edit, Reply::raw("<html>busy</html>"));
                break;
            case Answer::SavedButListFailed:
                service.on(kind.edit, Reply::success(fnd::Value::object()));
                service.on(kind.list, Reply::envelope(3001, "忙"));
                break;
            }
            auto editor = open(kind.make());
            tapRightItem(*editor);
            ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
            settle();
            EXPECT_EQ(alerts(), std::vector<std::string> { c.alert });
            EXPECT_EQ(Common::objectFromUserDefaults(kind.cacheKey), c.cache);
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
        service.clearRequests();
        {
            std::lock_guard lock(holdMutex);
            released = false;
        }
        hold(kind.edit, Reply::success(fnd::Value::object()));
        service.on(kind.list, Reply::success(kEntrySaveFreshList));
        auto editor = open(kind.make());
        tapRightItem(*editor);
        ASSERT_TRUE(waitFor([&] { return service.requestsFor(kind.edit).size() == 1; }));
        settle();
        EXPECT_TRUE(veilOf(editor)->isAnimating());
        EXPECT_FALSE(veilOf(editor)->isHidden());
        EXPECT_TRUE(alerts().empty());
        tapRightItem(*editor);
        settle();
        release();
        ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
        settle();
        EXPECT_EQ(service.requestsFor(kind.edit).size(), 1u);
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
        hold(kind.edit, Reply::success(fnd::Value::object()));
        service.on(kind.list, Reply::success(kEntrySaveFreshList));
        // The editor stays alive (held here) after it was left.
        auto editor = open(kind.make());
        tapRightItem(*editor);
        ASSERT_TRUE(waitFor([&] { return !service.requestsFor(kind.edit).empty(); }));
        ui::ControllerDriver::tapBack(*navigation);
        settle();
        ASSERT_EQ(top(), list);
        release();
        settle(1);
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(top(), list);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        // The entry was saved all the same, so the list shows it.
        EXPECT_EQ(Common::objectFromUserDefaults(kind.cacheKey), kEntrySaveFreshList);
    }
}

} // namespace
