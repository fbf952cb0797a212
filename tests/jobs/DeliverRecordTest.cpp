/*
 * Exercises the screen that lists a user's job applications: its paging, who may read the
 * application states, the membership panel, what a row opens, and its behaviour on failure or when
 * signed out. The fixture signs in and answers the side requests; a test then chooses a tier and
 * the records, opens the screen and waits until the overlay is gone. The list request, the tier
 * and the free check flag together decide what a row shows. Coming back into view loads the list
 * again from its first window, so tests wait once more after a pop.
 */
#include "account/UpgradeViewController.h"
#include "campus/JobFairDetailViewController.h"
#include "jobs/DeliverRecordCell.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "tests/jobs/PostingFixture.h"
#include "views/MemberPopupView.h"

#include <atomic>

using loopback::Reply;

namespace {

fnd::Value deliverJob(int index, const std::string& state = "0", const std::string& type = "1")
{
    // The index is 0-based and shows up in the id, job name and company, so index 2 gives job
    // 880602. State and type are text, as the tests also send values that are not valid numbers.
    fnd::Value info = { { "jobId", std::to_string(880600 + index) }, { "jobType", type },
                        { "jobName", "职位" + std::to_string(index) }, { "entName", "公司" + std::to_string(index) },
                        { "address", "重庆" }, { "applyState", state } };
    return { { "applyTime", "2026-11-01" }, { "jobInfo", info } };
}

std::vector<fnd::Value> deliverJobs(int count)
{
    std::vector<fnd::Value> records;
    for (int i = 0; i < count; ++i)
        records.push_back(deliverJob(i));
    return records;
}

class DeliverRecordTest : public PostingFixture {
protected:
    // The base fixture has to be ready before the sign-in and the handlers. The paths in the loop
    // get a bare success so that opening postings or other pages adds no failures of its own.
    void SetUp() override
    {
        PostingFixture::SetUp();
        signIn("1001");
        setTier(1);
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/job/detail", "/newresume/hasapplied",
                                   "/job/relatedTrain", "/job/similarJob", "/msg/memberUpgrade", "/inviteCode/getTicks",
                                   "/recruit/detail" })
            service.on(quiet, Reply::success());
    }

    // Replaces the earlier answer, so it affects a screen only when called before that screen asks
    // for its tier.
    void setTier(int tier) { service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", tier } })); }

    // The service pages `records` as the list does: 0-20, then 21-40, 41-60 ...
    void serveRecords(std::vector<fnd::Value> records)
    {
        // The handler owns a copy of the records, since it answers requests long after this call
        // has returned.
        service.on("/newresume/candidateList", [records](const loopback::ReceivedRequest& request) {
            const auto& asked = request.parameter ? *request.parameter : fnd::Value::object();
            auto begin = fnd::intValue(asked.value("beginIndex", "0"));
            const auto end = std::min<long long>(fnd::intValue(asked.value("endIndex", "0")),
                                                 static_cast<long long>(records.size()));
            // Turns a 1-based start into an offset, while the first window's 0 stays as it is.
            // With 25 records, 0 to 20 gives the first twenty, 21 to 40 becomes offsets 20 to 24,
            // and 41 to 60 starts past the capped end and gives an empty page.
            if (begin > 0)
                --begin;
            fnd::Value page = fnd::Value::array();
            for (auto i = begin; i < end; ++i)
                page.push_back(records[static_cast<std::size_t>(i)]);
            return Reply::success({ { "applyList", page } });
        });
    }

    // Pushes the records screen and waits until its first window and tier are in.
    void open(long long isFreeCheck = 0)
    {
        // The flag is set before the push, so it is in place when the screen starts to load.
        screen = DeliverRecordViewController::create();
        screen->setIsFreeCheck(isFreeCheck);
        push(screen);
        waitSettled();
    }

    // A hidden overlay alone could mean that loading has not begun, hence the check for a logged
    // request. Later in a test that check already holds, and the overlay decides. A failed ASSERT
    // leaves just this helper, not the calling test.
    void waitSettled()
    {
        ASSERT_TRUE(waitFor([&] { return !screen->HUD()->isShowing() && !sent("/newresume/candidateList").empty(); }));
        settle();
    }

    std::pair<std::string, std::string> lastWindow() const
    {
        const auto asked = lastParameter("/newresume/candidateList");
        return { asked.value("beginIndex", ""), asked.value("endIndex", "") };
    }

    // Starting the footer's refresh is what makes the screen ask for its next window. The half
    // second also covers the 0.2 s after which the footer ends by itself when there is nothing
    // more to load.
    void pull()
    {
        screen->recordsFooter()->beginRefreshing();
        settle(0.5);
    }

    // Asks the controller for the cell directly, so it works for a row the table has not laid out.
    std::shared_ptr<DeliverRecordCell> cell(int row) const
    {
        return std::dynamic_pointer_cast<DeliverRecordCell>(
            screen->tableViewCellForRowAtIndexPath(*screen->table(), { 0, row }));
    }

    std::shared_ptr<DeliverRecordViewController> screen;
};

TEST_F(DeliverRecordTest, WindowsAreAskedFromTheStartAndAnEmptyPageEndsPullsUntilTheNextAppearance)
{
    serveRecords(deliverJobs(25));
    open();
    EXPECT_EQ(lastParameter("/newresume/candidateList"),
              (fnd::Value { { "userId", "1001" }, { "beginIndex", "0" }, { "endIndex", "20" }, { "deliverType", "" } }));
    EXPECT_EQ(screen->list().size(), 20u);
    EXPECT_EQ(screen->title(), "投递记录");

    pull();
    EXPECT_EQ(lastWindow(), std::make_pair(std::string("21"), std::string("40")));
    EXPECT_EQ(screen->list().size(), 25u);
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 25);
    // The window 41 to 60 comes back empty, and that empty page, not the short one of five before
    // it, is what marks the end.
    pull();
    EXPECT_EQ(lastWindow(), std::make_pair(std::string("41"), std::string("60")));
    EXPECT_FALSE(screen->recordsFooter()->isRefreshing());

    const auto asked = sent("/newresume/candidateList").size();
    screen->recordsFooter()->beginRefreshing();
    // Checks on both sides of the footer's 0.2 s delay: still refreshing at 0.1 s, finished at
    // 0.25 s.
    testing_support::advance(0.1);
    EXPECT_TRUE(screen->recordsFooter()->isRefreshing());
    testing_support::advance(0.15);
    EXPECT_FALSE(screen->recordsFooter()->isRefreshing()) << "the footer ends after 0.2 s";
    settle();
    EXPECT_EQ(sent("/newresume/candidateList").size(), asked) << "nothing asked past the end";
    EXPECT_TRUE(screen->tips()->isHidden());

    // Back in view: the first window again, and pulls go on from it.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    waitSettled();
    EXPECT_EQ(lastWindow(), std::make_pair(std::string("0"), std::string("20")));
    // The reloaded window replaces the 25 rows instead of being added to them, and the end mark is
    // cleared, as the next pull shows.
    EXPECT_EQ(screen->list().size(), 20u);
    pull();
    EXPECT_EQ(lastWindow(), std::make_pair(std::string("21"), std::string("40")));
    EXPECT_EQ(screen->list().size(), 25u);
}

TEST_F(DeliverRecordTest, TheListWaitsOnAWorkerUnderTheOverlayAndAPullMeanwhileSendsNothing)
{
    // Atomic because the handler spins on it in one thread while the test sets it in another. The
    // handler holds it by reference, so it must be released before the test ends.
    std::atomic<bool> release { false };
    std::optional<testing_support::WorkHold> holding(std::in_place);
    service.on("/newresume/candidateList", [&](const loopback::ReceivedRequest&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::success({ { "applyList", deliverJobs(20) } });
    });
    screen = DeliverRecordViewController::create();
    push(screen);
    ASSERT_TRUE(waitFor([&] { return sent("/newresume/candidateList").size() == 1; }));
    settle();
    EXPECT_TRUE(screen->HUD()->isShowing()) << "the main thread runs on while the list is asked";
    // The first window is still unanswered here, so the request count has to stay at one.
    screen->recordsFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(sent("/newresume/candidateList").size(), 1u);
    // The order matters: the handler must be free to return before the test waits for the list, or
    // the overlay would never go away.
    release = true;
    holding.reset();
    waitSettled();
    EXPECT_FALSE(screen->HUD()->isShowing());
    EXPECT_EQ(screen->list().size(), 20u);
}

TEST_F(DeliverRecordTest, StatesShowToGoldMembersOrWithFreeCheckAndOthersSeeThePrompt)
{
    // A job fair record carries recruitInfo in place of jobInfo, so its names are blank and its
    // state falls back to the one for 0.
    auto fair = fnd::Value { { "applyTime", "2026-11-02" }, { "recruitInfo", { { "jobId", "660105" } } } };
    auto missing = deliverJob(5);
    missing["jobInfo"].erase("applyState");
    serveRecords({ deliverJob(0, "0"), deliverJob(1, "1"), deliverJob(2, "2"), deliverJob(3, "3"), deliverJob(4, "7"),
                   missing, deliverJob(6, "-1"), deliverJob(7, "abc"), fair });
    // States 0 to 3 have texts of their own, and other numbers, here 7 and -1, give an empty
    // title. A missing state or one that is not a number, such as "abc", counts as 0 and reads as
    // delivered.
    const std::vector<std::string> states { "已送达", "已查看", "已加入人才库", "已邀请您面试", "", "已送达", "", "已送达", "已送达" };
    const struct {
        int tier;
        long long isFreeCheck;
        bool showsStates;
    } cases[] = { { 2, 0, true }, { 1, 0, false }, { 1, 1, true }, { 0, 0, false } };
    // The states show for tier 2 or with the free check set; otherwise the whole column holds the
    // prompt, even for rows whose state title would be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << ", isFreeCheck " << c.isFreeCheck);
        setTier(c.tier);
        showRoot(ui::ViewController::create());
        open(c.isFreeCheck);
        // Stops here on a wrong count, since the loop below indexes the rows by the expected
        // states.
        ASSERT_EQ(screen->list().size(), states.size());
        EXPECT_EQ(screen->isVip(), c.tier);
        for (std::size_t row = 0; row < states.size(); ++row) {
            auto shown = cell(static_cast<int>(row));
            ASSERT_TRUE(shown);
            // The "?" stands for a title that was never set, which keeps it apart from the empty
            // title expected for unknown states.
            EXPECT_EQ(shown->stateBtn()->titleForState(ui::ControlState::Normal).value_or("?"),
                      c.showsStates ? states[row] : DeliverRecordViewController::kCheckStateTitle)
                << "row " << row;
        }
    }
    // These cells belong to the last case, tier 0 without the free check, so names, address and
    // date are shown whatever the membership.
    auto first = cell(0);
    EXPECT_EQ(first->jobNameLab()->text(), "职位0");
    EXPECT_EQ(first->entNameLab()->text(), "公司0");
    EXPECT_EQ(first->addressLab()->text(), "重庆");
    EXPECT_EQ(first->applyTimeLab()->text(), "投递日期：2026-11-01");
    EXPECT_EQ(first->applyTimeLab()->frame().maxY(), DeliverRecordCell::kRowHeight - 6);
    auto fairRow = cell(8);
    EXPECT_EQ(fairRow->jobNameLab()->text(), "");
    EXPECT_EQ(fairRow->entNameLab()->text(), "");
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), { 0, 0 }), 72);
}

TEST_F(DeliverRecordTest, TheStateButtonOffersTheMembershipUnlessGoldAndThePanelOutlivesTheUpgradePage)
{
    serveRecords(deliverJobs(3));
    setTier(2);
    open(0);
    ui::Driver::tap(*cell(0)->stateBtn());
    settle();
    EXPECT_FALSE(screen->checkbgview()) << "gold: a tap does nothing";

    setTier(1);
    showRoot(ui::ViewController::create());
    // The free check opens the state texts but does not stop the offer: at tier 1 the button reads
    // as delivered and a tap still brings up the panel.
    open(1);
    auto row = screen->table()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(row);
    auto button = std::dynamic_pointer_cast<DeliverRecordCell>(row)->stateBtn();
    EXPECT_EQ(button->titleForState(ui::ControlState::Normal), "已送达");
    ui::Driver::tap(*button);
    ASSERT_TRUE(waitFor([&] { return screen->checkbgview() != nullptr; }));
    auto card = screen->view()->viewWithTag(MemberPopupView::kCardTag);
    ASSERT_TRUE(card);
    EXPECT_TRUE(ui::ViewQuery::findByText(*card, MemberPopupView::kDeliveryTracking.text));

    const auto asked = sent("/newresume/candidateList").size();
    ui::Driver::tap(*ui::ViewQuery::findByText(*card, "查看投递跟踪"));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<UpgradeViewController>(top()) != nullptr; }));
    navigation->popViewController(false);
    waitSettled();
    // The reload on return must leave the panel standing, so the pointer and the card in the view
    // are both checked after it.
    EXPECT_GT(sent("/newresume/candidateList").size(), asked) << "the list is asked again on return";
    EXPECT_TRUE(screen->checkbgview());
    EXPECT_TRUE(screen->view()->viewWithTag(MemberPopupView::kCardTag));

    // Looks the card up again by its tag, so the tap goes to the one in the view after the return.
    ui::Driver::tap(*ui::ViewQuery::findByText(*screen->view()->viewWithTag(MemberPopupView::kCardTag), "返回"));
    EXPECT_FALSE(screen->checkbgview());
    EXPECT_FALSE(screen->view()->viewWithTag(MemberPopupView::kCardTag));
}

TEST_F(DeliverRecordTest, RowsOpenThePostingWithItsTypeOrTheJobFair)
{
    auto noId = deliverJob(9, "0", "1");
    noId["jobInfo"].erase("jobId");
    serveRecords({ deliverJob(0, "0", "3"), deliverJob(1, "0", "2"), deliverJob(2, "0", "1"),
                   { { "applyTime", "2026-11-02" }, { "recruitInfo", { { "jobId", "660105" } } } }, noId });
    open();
    // The list's job type is not passed on as it stands: 3 opens the posting as type 2, while 2
    // and 1 both open it as type 1.
    const struct {
        int row;
        int type;
    } postings[] = { { 0, 2 }, { 1, 1 }, { 2, 1 } };
    for (const auto& p : postings) {
        SCOPED_TRACE(p.row);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, p.row }));
        auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top());
        ASSERT_TRUE(posting);
        EXPECT_EQ(posting->typeID(), p.type);
        EXPECT_EQ(posting->JobID(), std::to_string(880600 + p.row));
        navigation->popToViewController(screen, false);
        // Coming back reloads the list, and the next tap needs its rows in place.
        waitSettled();
    }
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 3 }));
    auto fair = std::dynamic_pointer_cast<JobFairDetailViewController>(top());
    ASSERT_TRUE(fair);
    // The fair's id comes from the jobId inside recruitInfo.
    EXPECT_EQ(fair->recruitId(), "660105");
    navigation->popToViewController(screen, false);
    waitSettled();

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { 0, 4 }));
    settle();
    EXPECT_EQ(top(), screen) << "a record without a job id opens nothing";
}

TEST_F(DeliverRecordTest, AFailureAlertsAndKeepsTheRowsWhileOnlyARealEmptyReplyShowsTheTip)
{
    // A success without applyList counts as an empty list and shows the tip. A dropped or refused
    // request must not claim there are no records, so it alerts instead, and the refusal shows the
    // network text, not the service's own message.
    const struct {
        const char* name;
        Reply reply;
        bool tip;
        const char* alert;
    } firstWindows[] = {
        { "empty", Reply::success({ { "applyList", fnd::Value::array() } }), true, nullptr },
        { "no list", Reply::success(fnd::Value::object()), true, nullptr },
        { "dropped", Reply::dropConnection(), false, "提示/请检查网络连接！" },
        { "refused", Reply::envelope(3001, "稍后再试"), false, "提示/请检查网络连接！" },
    };
    for (const auto& c : firstWindows) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new stack with a new screen, so no rows or tip carry over from the
        // one before.
        showRoot(ui::ViewController::create());
        service.on("/newresume/candidateList", c.reply);
        open();
        EXPECT_EQ(screen->tips()->isHidden(), !c.tip);
        EXPECT_EQ(answerAlert(), c.alert ? c.alert : "(no alert)");
        EXPECT_TRUE(screen->list().empty());
    }
    EXPECT_EQ(screen->tips()->text(), DeliverRecordViewController::kEmptyText);

    showRoot(ui::ViewController::create());
    serveRecords(deliverJobs(25));
    open();
    // Fails the second window after the first has loaded, to check that the 20 rows stay and the
    // tip remains hidden.
    service.on("/newresume/candidateList", Reply::dropConnection());
    pull();
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(screen->list().size(), 20u);
    EXPECT_TRUE(screen->tips()->isHidden());
    serveRecords(deliverJobs(25));
    pull();
    EXPECT_EQ(lastWindow(), std::make_pair(std::string("21"), std::string("40"))) << "the same window again";
    EXPECT_EQ(screen->list().size(), 25u);
}

TEST_F(DeliverRecordTest, SignedOutAsksNothingAndALateReplyNeverReachesAClosedScreen)
{
    serveRecords(deliverJobs(3));
    // Undoes the sign-in from SetUp by removing the stored user. The screen then sends no list
    // request and goes straight to the tip.
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    screen = DeliverRecordViewController::create();
    push(screen);
    settle();
    EXPECT_TRUE(sent("/newresume/candidateList").empty());
    EXPECT_FALSE(screen->tips()->isHidden());

    signIn("1001");
    // The failure arrives 0.3 s after the request, by which time the screen has been popped.
    service.on("/newresume/candidateList", Reply::dropConnection().after(0.3));
    // A weak pointer does not keep the screen alive, so its expiry shows that neither the
    // navigation nor the pending request still owns it.
    std::weak_ptr<DeliverRecordViewController> gone;
    {
        auto closing = DeliverRecordViewController::create();
        push(closing);
        gone = closing;
        navigation->popViewController(false);
        screen.reset();
    }
    // Waits well past the 0.3 s reply, so an alert from the closed screen would have had time to
    // appear.
    settle(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(alertCount(), 0u);
}

} // namespace
