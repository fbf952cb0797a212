/*
 * Checks the recommended-jobs screen of a signed-in user, from the stored rows through the refresh
 * to reading, editing and deleting them. Rows are written straight to the database with store(),
 * the screen loads them when it opens, and a profile flag in the user defaults decides whether it
 * also asks "/job/jobReco" for a batch. Tests then compare the screen's own list with the stored
 * one. The clock is set to a fixed day because insert dates decide which rows a refresh drops.
 * Rows, flag and reply must be set before the screen opens.
 */
#include "account/EditViewController.h"
#include "home/RecommendedJobsRefresh.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "search/JobRecommendedViewController.h"
#include "search/JxJobRecommendCell.h"
#include "search/JxSelectDeleteView.h"
#include "store/DBUtils.h"
#include "store/JobRecommended.h"
#include "store/SQLiteUtil.h"
#include "tests/search/SearchPictures.h"
#include "tests/jobs/PostingFixture.h"
#include "views/SharePopWindow.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using loopback::Reply;

namespace {

// One shape serves both as a service reply and as the source of a stored record. Names are built
// from the id, so a row on screen can be traced to its job: J1 gives 职位J1 and 公司J1.
fnd::Value recommendedItem(const std::string& id, const std::string& type = "1")
{
    return { { "jobId", id }, { "jobName", "职位" + id }, { "entName", "公司" + id }, { "location", "渝北区" },
             { "jobType", type }, { "readState", "0" }, { "publishTime", "2024-03-09 08:00:00" }, { "percent", "85" },
             { "regionName", "重庆市" } };
}

// The list of user 42 over the virtual clock (10 March 2024, 9:00), with the packaged database;
// the loopback service plays "/job/jobReco".
class RecommendedJobsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        copySearchPictures();
        auto& files = fnd::FileManager::defaultManager();
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, testing_support::packageDir() / "job.db"));
        auto& database = DBUtils::sharedDBUtils();
        database.closeDB();
        database.setupDB("job.db");
        database.createTable();
        database.openDB();
        testing_support::virtualClock()->setNow(
            fnd::Calendar::current().dateFromComponents({ 2024, 3, 10, 9, 0, 0 }).secondsSince1970);
        signIn("42");
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/job/detail", "/newresume/hasapplied",
                                   "/job/relatedTrain", "/job/similarJob" })
            service.on(quiet, Reply::success());
        // The handler looks up reply when a request arrives, so a test changes the answer by
        // assigning the member, without registering again. The counter goes up before the answer
        // is made, so refused and dropped requests count too.
        service.on("/job/jobReco", [this](const loopback::ReceivedRequest&) {
            ++asked;
            return reply ? reply() : Reply::success();
        });
    }

    void TearDown() override
    {
        PostingFixture::TearDown();
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

    // The day is the insert date, which the refresh goes by in its cleanup; the publish time stays
    // at 9 March for every row made here.
    static void store(const std::string& id, const std::string& day, const std::string& user = "42",
                      const std::string& readState = "0")
    {
        auto record = JobRecommended::initWithDictionary(recommendedItem(id));
        record->setUserId(user);
        record->setInsertDate(day);
        record->setReadState(readState);
        ASSERT_TRUE(record->save());
    }

    // Reads the database in the order the screen lists it, last saved first: storing A, B, C and
    // deleting B leaves C, A.
    static std::vector<std::string> storedIds(const std::string& user = "42")
    {
        std::vector<std::string> ids;
        for (const auto& row : JobRecommended::getJobRecommended(user))
            ids.push_back(fnd::stringValue(row->jobId()));
        return ids;
    }

    std::vector<std::string> listedIds() const
    {
        std::vector<std::string> ids;
        for (const auto& row : screen->jobRecomList())
            ids.push_back(fnd::stringValue(row->jobId()));
        return ids;
    }

    static Reply batch(const std::vector<std::string>& ids)
    {
        fnd::Value items = fnd::Value::array();
        for (const auto& id : ids)
            items.push_back(recommendedItem(id));
        return Reply::success({ { "total", static_cast<int>(ids.size()) }, { "jobList", items } });
    }

    void open()
    {
        screen = JobRecommendedViewController::initUserId("42");
        push(screen);
        settle();
    }

    // Covers the screen with a blank one and uncovers it, so the same instance appears again; that
    // second appearance is what repeats a refresh still owed.
    void reappear()
    {
        navigation->pushViewController(ui::ViewController::create(), false);
        navigation->popViewController(false);
        settle();
    }

    // The layout pass comes first so that the table has its cells built before one is asked for.
    // No cell, or one of another class, gives null.
    std::shared_ptr<JxJobRecommendCell> cell(int row) const
    {
        screen->table()->layoutIfNeeded();
        return std::dynamic_pointer_cast<JxJobRecommendCell>(screen->table()->cellForRowAtIndexPath({ 0, row }));
    }

    void tapBarItem(const std::string& title)
    {
        auto item = ui::ViewQuery::findByText(*navigation->navigationBar(), title);
        ASSERT_TRUE(item) << title;
        ui::Driver::tap(*item);
        settle(0.3);
    }

    static std::optional<std::string> title(const std::shared_ptr<ui::BarButtonItem>& item)
    {
        return item ? item->title() : std::nullopt;
    }

    static std::string lastAlert()
    {
        const auto& alerts = ui::Application::shared().alerts();
        return alerts.empty() ? std::string() : alerts.back()->title() + "/" + alerts.back()->message();
    }

    // Answers the open confirmation.
    void confirm(bool sure)
    {
        ASSERT_TRUE(screen->deleteView());
        ui::Driver::tap(sure ? *screen->deleteView()->sureBtn() : *screen->deleteView()->cancelBtn());
        settle();
    }

    std::atomic<int> asked { 0 };
    std::function<Reply()> reply;
    std::shared_ptr<JobRecommendedViewController> screen;
};

TEST_F(RecommendedJobsTest, ARefreshFollowsTheProfileFlagAndOnlyAnAcceptedBatchClearsIt)
{
    // Each case gives the flag and the answer, then the requests, list, flag and alert expected
    // after opening. Without the flag nothing is sent and even the 5 March row stays. With it that
    // row goes, whether or not the batch is accepted, while 6 March stays. In the third case
    // old-06 comes back in the batch and keeps its old place instead of being stored twice.
    const struct Case {
        const char* name;
        bool flag;
        std::function<Reply()> reply;
        int asked;
        std::vector<std::string> listed;
        bool flagAfter;
        std::string alert;
    } cases[] = {
        { "no flag", false, [] { return batch({ "R0" }); }, 0, { "old-06", "old-05" }, false, "" },
        { "accepted", true, [] { return batch({ "R0", "R1", "R2" }); }, 1, { "R0", "R1", "R2", "old-06" }, false, "" },
        { "already stored", true, [] { return batch({ "R0", "old-06", "R2" }); }, 1, { "R0", "R2", "old-06" }, false, "" },
        { "refused", true, [] { return Reply::envelope(3001, "refused"); }, 1, { "old-06" }, true, "" },
        { "dropped", true, [] { return Reply::dropConnection(); }, 1, { "old-06" }, true, "提示/请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one set of defaults, so rows and the date under the
        // user's id are removed first; a date left by the accepted case would spoil the refused
        // one.
        DBUtils::sharedDBUtils().dbo()->executeUpdate("DELETE FROM tb_jobRecommended");
        defaults().removeObjectForKey("42");
        store("old-05", "2024-03-05");
        store("old-06", "2024-03-06");
        store("other-05", "2024-03-05", "7");
        defaults().setBool(RecommendedJobsRefresh::kUserInfoIsUpdateKey, c.flag);
        reply = c.reply;
        asked = 0;
        showRoot(ui::ViewController::create());
        open();
        // With no flag the condition holds at once, so the settle after it gives a stray request
        // time to put R0 in the list.
        ASSERT_TRUE(waitFor([&] { return asked == c.asked && !screen->HUD()->isShowing(); }));
        settle();
        EXPECT_EQ(listedIds(), c.listed);
        EXPECT_EQ(storedIds(), c.listed);
        EXPECT_EQ(defaults().boolForKey(RecommendedJobsRefresh::kUserInfoIsUpdateKey), c.flagAfter);
        // The key is the user's id and its value the day of the last accepted batch; a refused or
        // dropped one writes nothing.
        EXPECT_EQ(defaults().stringForKey("42"), c.flag && !c.flagAfter ? "2024-03-10" : "");
        EXPECT_EQ(lastAlert(), c.alert);
        if (c.flag) {
            EXPECT_TRUE(storedIds("7").empty()) << "every user's rows of 5 March are gone";
        }
        // The conversion to std::string makes this a comparison of text; two char pointers would
        // compare addresses.
        if (c.name == std::string("accepted")) {
            // Insert date and user are not in the service's item: the client adds them, the date
            // from the virtual clock.
            const auto fresh = JobRecommended::getJobRecommended("42").front();
            EXPECT_EQ(fresh->insertDate(), "2024-03-10");
            EXPECT_EQ(fresh->userId(), "42");
            const auto sent = service.requestsFor("/job/jobReco");
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().parameter, (fnd::Value { { "userId", "42" } }));
        }
        // The flag is still set after a failure, so the next appearance asks again: asked goes
        // from 1 to 2 and R9 lands before old-06.
        if (c.flagAfter) {
            reply = [] { return batch({ "R9" }); };
            reappear();
            ASSERT_TRUE(waitFor([&] { return asked == 2 && listedIds().size() == 2; })) << "asked again";
            EXPECT_EQ(listedIds(), (std::vector<std::string> { "R9", "old-06" }));
            EXPECT_FALSE(defaults().boolForKey(RecommendedJobsRefresh::kUserInfoIsUpdateKey));
        }
    }
}

TEST_F(RecommendedJobsTest, RowsShowTheirTextsAndATapMarksTheJobReadAndOpensIt)
{
    store("J1", "2024-03-09");
    auto shortTime = JobRecommended::initWithDictionary(recommendedItem("J2", "3"));
    shortTime->setUserId("42");
    shortTime->setInsertDate("2024-03-09");
    // The other rows carry a full time, 2024-03-09 08:00:00, shown as its first ten characters;
    // this one is shorter than that and must come out whole.
    shortTime->setPublishTime("3月9日");
    ASSERT_TRUE(shortTime->save());
    store("J1", "2024-03-08"); // the same job from an earlier batch
    open();
    ASSERT_EQ(listedIds(), (std::vector<std::string> { "J1", "J2", "J1" }));
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), { 0, 0 }), 80);
    auto first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->jobTitleLabel()->text(), "职位J1");
    EXPECT_EQ(first->contentLabel()->text(), "公司J1");
    EXPECT_EQ(first->addressLabel()->text(), "地址：重庆市渝北区");
    EXPECT_EQ(first->timeLabel()->text(), "2024-03-09");
    EXPECT_EQ(first->rightLabel()->text(), "85%匹配");
    EXPECT_EQ(first->jobTitleLabel()->textColor(), gfx::Color::black());
    EXPECT_EQ(first->contentLabel()->textColor(), gfx::Color::fromRgb255(77, 77, 77));
    EXPECT_EQ(first->jobTitleLabel()->frame().x(), 15);
    EXPECT_EQ(cell(1)->timeLabel()->text(), "3月9日");

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 1 }));
    settle();
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->typeID(), 3);
    EXPECT_EQ(posting->JobID(), "J2");
    navigation->popViewController(false);
    settle();

    // J1 stands at rows 0 and 2. Only row 0 is tapped, yet both must end up read, so the mark has
    // to reach each stored row of the job.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 0 }));
    settle();
    navigation->popViewController(false);
    settle();
    for (const auto& row : JobRecommended::getJobRecommended("42"))
        EXPECT_EQ(row->readState(), "1") << fnd::stringValue(row->jobId());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row)->jobTitleLabel()->textColor(), gfx::Color::lightGray()) << row;
        EXPECT_EQ(cell(row)->timeLabel()->textColor(), gfx::Color::lightGray()) << row;
        EXPECT_EQ(cell(row)->rightLabel()->textColor(), gfx::Color::fromRgb255(60, 60, 60)) << row;
    }
}

TEST_F(RecommendedJobsTest, EditModeSelectsAllDeletesEverythingAndShowsTheEmptyView)
{
    store("A", "2024-03-09");
    store("B", "2024-03-09");
    open();
    EXPECT_EQ(title(navigation->topViewController()->navigationItem().rightBarButtonItem()), "编辑");
    // Kept to check at the end that leaving edit mode puts this same item back after select-all
    // has taken its place.
    const auto back = screen->navigationItem().leftBarButtonItem();

    tapBarItem("编辑");
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(title(screen->editBtnItem()), "取消");
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), screen->selectAllBtnItem());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 2u);
    EXPECT_FALSE(screen->deleteBtnItem()->isEnabled());
    EXPECT_FALSE(navigation->interactivePopGestureRecognizer()->isEnabled());
    // The title moves from 15 to 45, which makes 30 points of room for the tick box.
    EXPECT_EQ(cell(0)->jobTitleLabel()->frame().x(), 45);
    EXPECT_EQ(cell(0)->selectImageName(), "checkbox1");
    testing_support::advance(JxJobRecommendCell::kEditAnimation);
    EXPECT_FALSE(cell(0)->selectImage()->isHidden());

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 0 }));
    EXPECT_TRUE(screen->deleteBtnItem()->isEnabled());
    EXPECT_EQ(cell(0)->selectImageName(), "checkbox2");
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 1 }));
    EXPECT_EQ(screen->selectIndexs(), (std::vector<std::string> { "0", "1" }));
    // Both rows are already ticked, so selecting all must neither untick them nor add their
    // numbers a second time.
    tapBarItem("全选");
    EXPECT_TRUE(screen->isSelectAll());
    EXPECT_EQ(screen->selectIndexs(), (std::vector<std::string> { "0", "1" }));

    tapBarItem("删除");
    ASSERT_TRUE(screen->deleteView());
    EXPECT_EQ(SharePopWindow::sharedWindow()->view(), screen->deleteView());
    EXPECT_EQ(screen->deleteView()->titleLab()->text(), "是否确定删除这些职位");
    EXPECT_EQ(screen->deleteView()->frame().width(), 270);
    // With the last row gone the screen leaves edit mode by itself, drops the edit button and
    // gives back the left item and the swipe-back gesture that edit mode had taken.
    confirm(true);
    EXPECT_FALSE(screen->deleteView());
    EXPECT_TRUE(storedIds().empty());
    EXPECT_FALSE(screen->isEditing());
    EXPECT_FALSE(screen->noDataView()->isHidden());
    EXPECT_TRUE(screen->table()->isHidden());
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), back);
    EXPECT_TRUE(navigation->interactivePopGestureRecognizer()->isEnabled());

    ui::Driver::tap(*ui::ViewQuery::findByText(*screen->noDataView(), "编辑资料"));
    settle();
    auto editor = std::dynamic_pointer_cast<EditViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->rightBtnType(), 1);
}

// The rows show as C, B, A, so row 1 is B. Cancelling keeps the tick for a second try. A confirmed
// deletion clears it, because the selection holds row numbers: a kept "1" would now mean A.
TEST_F(RecommendedJobsTest, DeletingSomeRowsKeepsEditModeWithNothingSelectedAndCancelChangesNothing)
{
    for (const char* id : { "A", "B", "C" })
        store(id, "2024-03-09");
    open();
    tapBarItem("编辑");
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 1 }));
    tapBarItem("删除");
    confirm(false);
    EXPECT_EQ(storedIds().size(), 3u);
    EXPECT_EQ(screen->selectIndexs(), (std::vector<std::string> { "1" }));

    tapBarItem("删除");
    confirm(true);
    EXPECT_EQ(storedIds(), (std::vector<std::string> { "C", "A" }));
    EXPECT_EQ(listedIds(), storedIds());
    EXPECT_TRUE(screen->isEditing());
    EXPECT_TRUE(screen->selectIndexs().empty());
    EXPECT_FALSE(screen->deleteBtnItem()->isEnabled());
    EXPECT_EQ(title(screen->editBtnItem()), "取消");

    tapBarItem("取消");
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(title(screen->editBtnItem()), "编辑");
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_EQ(cell(0)->jobTitleLabel()->frame().x(), 15);
}

TEST_F(RecommendedJobsTest, ASwipeDeletesOneJobAfterTheConfirmationAndLeavesNoStaleRow)
{
    for (const char* id : { "A", "B", "C" })
        store(id, "2024-03-09");
    open();
    // A plain swipe only reveals the delete button: the edit item turns into 完成 and the left item
    // goes away until the swipe ends.
    ASSERT_TRUE(ui::ControllerDriver::swipeRow(*screen->table(), { 0, 1 }));
    EXPECT_EQ(title(screen->editBtnItem()), "完成");
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
    ASSERT_TRUE(ui::ViewQuery::findByText(*screen->table(), "删除"));

    // Pressing that button deletes nothing yet: the row number goes into deleteIndex, the
    // confirmation opens, and the bar returns to normal meanwhile.
    ASSERT_TRUE(ui::ControllerDriver::swipeToDelete(*screen->table(), { 0, 1 }));
    settle();
    EXPECT_EQ(screen->deleteIndex(), 1);
    EXPECT_EQ(title(screen->editBtnItem()), "编辑");
    EXPECT_TRUE(screen->navigationItem().leftBarButtonItem());
    confirm(true);
    EXPECT_EQ(storedIds(), (std::vector<std::string> { "C", "A" }));
    // Asks the table as well as the database, because a table not told of the deletion would still
    // count three rows.
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(cell(1)->jobTitleLabel()->text(), "职位A");

    tapBarItem("编辑");
    EXPECT_FALSE(ui::ControllerDriver::swipeToDelete(*screen->table(), { 0, 0 })) << "no swipe in edit mode";
    EXPECT_EQ(storedIds().size(), 2u);
}

} // namespace
