/*
 * Exercises the screen that sends one resume to several jobs at once, from the list it fetches to
 * the panel after success. A send runs through the membership check, the resume choice, the
 * completeness check and the daily allowance before the batch request goes out, and the tests stop
 * it at these points by changing one reply. Set-up signs in and installs replies for a gold member
 * with three open jobs, one already applied to and an allowance of 3. Replies for the list have to
 * be set before the screen is opened, since it asks for them then.
 */
#include "account/UpgradeViewController.h"
#include "jobs/CreatBioGraphyView.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/ResumeChoice.h"
#include "jobs/SelectBiographyView.h"
#include "jobs/SendResumeCell.h"
#include "jobs/SendResumeVC.h"
#include "model/SearchJob.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "resume/MyPageViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "views/SharePopWindow.h"

using loopback::Reply;

namespace {

// applied decides how a row behaves: 1 shows the badge, hides the tick box and makes the row
// ignore taps.
fnd::Value entry(const std::string& id, int applied, int workMode = 2)
{
    return { { "id", id },        { "name", "职位" + id }, { "entName", "公司" + id },
             { "address", "北京" }, { "workMode", workMode }, { "applied", applied } };
}

fnd::Value supportJobs(std::vector<fnd::Value> entries, int surplus)
{
    // Starting from an explicit array keeps jobList a list even when there are no entries.
    fnd::Value list = fnd::Value::array();
    for (auto& item : entries)
        list.push_back(std::move(item));
    return { { "jobList", list }, { "surplus", surplus } };
}

class BatchTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as signing in and the replies build on the fixture.
        PostingFixture::SetUp();
        signIn("42");
        service.on("/newresume/supportJobs", Reply::success(supportJobs({ entry("a", 0), entry("b", 0), entry("c", 0),
                                                                           entry("d", 1) },
                                                                         3)));
        service.on("/newresume/exist", Reply::success({ { "result", 1 } }));
        service.on("/newresume/list", Reply::success({ { "resumeList", { { { "id", 9001 }, { "name", "李明的简历" } } } } }));
        service.on("/newresume/iscompleted", Reply::success({ { "result", 1 } }));
        service.on("/newresume/batchApply", Reply::success());
        service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 2 } }));
    }

    // Opens the screen above an empty root, so that tests can tell a return to what lay below. The
    // jobs carry just their ids; names and the applied state come from the service's reply.
    void open(const std::vector<std::string>& ids = { "a", "b", "c", "d" })
    {
        std::vector<std::shared_ptr<SearchJob>> jobs;
        for (const auto& id : ids)
            jobs.push_back(SearchJob::create(fnd::Value { { "jobId", id } }));
        below = ui::ViewController::create();
        showRoot(below);
        screen = SendResumeVC::create();
        screen->setJobList(std::move(jobs));
        // Taken before the push and compared as a difference, because some tests open the screen
        // several times and the record may already hold list requests.
        const auto asked = sent("/newresume/supportJobs").size();
        push(screen);
        ASSERT_TRUE(waitFor([&] { return sent("/newresume/supportJobs").size() == asked + 1 && !screen->isLoading(); }));
    }

    void tapRow(int row) { ui::ControllerDriver::tapRow(*screen->table(), { 0, row }); }
    std::string sendTitle() const { return screen->sendResume()->titleForState(ui::ControlState::Normal).value_or(""); }
    std::string leftTitle() const { return screen->leftNavBtn()->titleForState(ui::ControlState::Normal).value_or(""); }
    // Checks both switches, since either one turned off is enough to keep a tap from sending.
    bool sendable() const { return screen->sendResume()->isUserInteractionEnabled() && screen->sendResume()->isEnabled(); }

    static std::shared_ptr<ui::View> popup()
    {
        // The shared window may still hold a view that was taken off, so the superview is checked
        // as well.
        auto window = SharePopWindow::sharedWindow();
        return window->isHidden() || !window->view() || !window->view()->superview() ? nullptr : window->view();
    }
    void send()
    {
        ui::Driver::tap(*screen->sendResume());
        testing_support::runUntilIdle();
    }
    // Sends and chooses the first resume.
    void sendWithResume()
    {
        send();
        ASSERT_TRUE(waitFor([] { return std::dynamic_pointer_cast<SelectBiographyView>(popup()) != nullptr; }));
        auto choice = std::dynamic_pointer_cast<SelectBiographyView>(popup());
        ui::Driver::tap(*choice->arrSelectBiography().front());
        // The completeness check and the batch request follow after this returns, so callers wait
        // for their effect.
        ui::Driver::tap(*ui::ViewQuery::findByText(*choice, "投递"));
    }
    // The upsell and the success panel share this tag, so a test tells them apart by text or
    // height and has to close one before waiting for the other.
    std::shared_ptr<ui::View> card() const { return screen->view()->viewWithTag(SendResumeVC::kPanelCardTag); }
    void tapCard(const std::string& text)
    {
        auto button = card() ? ui::ViewQuery::findByText(*card(), text) : nullptr;
        ASSERT_TRUE(button) << text;
        ui::Driver::tap(*button);
    }

    std::shared_ptr<ui::ViewController> below;
    std::shared_ptr<SendResumeVC> screen;
};

TEST_F(BatchTest, AsksWhichJobsTakeABatchAndListsThem)
{
    open();
    EXPECT_EQ(screen->title(), "批量投递");
    // The ids go out as one comma-separated string in the order of the job list.
    EXPECT_EQ(lastParameter("/newresume/supportJobs"), (fnd::Value { { "userId", "42" }, { "jobIds", "a,b,c,d" } }));
    ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(screen->surPlus(), 3);

    auto applied = std::dynamic_pointer_cast<SendResumeCell>(screen->table()->cellForRowAtIndexPath({ 0, 3 }));
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->throwdImage()->isHidden());
    EXPECT_TRUE(applied->selectBtn()->isHidden());
    auto open = std::dynamic_pointer_cast<SendResumeCell>(screen->table()->cellForRowAtIndexPath({ 0, 0 }));
    EXPECT_TRUE(open->throwdImage()->isHidden());
    EXPECT_FALSE(open->selectBtn()->isHidden());
    EXPECT_FALSE(open->selectBtn()->isSelected());

    EXPECT_EQ(sendTitle(), "投递简历");
    EXPECT_FALSE(sendable());
}

TEST_F(BatchTest, NoJobsAsksWithAnEmptyList)
{
    open({});
    // The request is still sent when there are no jobs, with an empty string in place of the ids.
    EXPECT_EQ(lastParameter("/newresume/supportJobs")["jobIds"], "");
}

TEST_F(BatchTest, RowsTicksAndSelectAll)
{
    open();
    tapRow(3);
    EXPECT_TRUE(screen->sendList().empty()) << "an applied row ignores taps";
    tapRow(0);
    tapRow(2);
    // Read from the table after the tap, so it checks that the visible cell was refreshed and not
    // just the list of chosen jobs.
    auto ticked = std::dynamic_pointer_cast<SendResumeCell>(screen->table()->cellForRowAtIndexPath({ 0, 2 }));
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->selectBtn()->isSelected()) << "the tapped row shows its tick at once";
    EXPECT_EQ(sendTitle(), "投递简历（已选2个）");
    EXPECT_TRUE(sendable());
    EXPECT_EQ(leftTitle(), "全选") << "an applied entry keeps it from ever reading 全不选 by taps";
    tapRow(0);
    EXPECT_EQ(screen->sendableJobIds(), (std::vector<std::string> { "c" }));
    tapRow(2);
    EXPECT_EQ(sendTitle(), "投递简历");
    EXPECT_FALSE(sendable());

    // Select-all gives a, b and c; the applied d is left out of the ids to send, and the title
    // counts 3 accordingly.
    ui::Driver::tap(*screen->leftNavBtn());
    EXPECT_EQ(screen->sendableJobIds(), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(leftTitle(), "全不选");
    EXPECT_EQ(sendTitle(), "投递简历（已选3个）");
    ui::Driver::tap(*screen->leftNavBtn());
    EXPECT_TRUE(screen->sendList().empty());
    EXPECT_EQ(leftTitle(), "全选");
    EXPECT_FALSE(sendable());
}

TEST_F(BatchTest, SelectAllOverAppliedRowsKeepsSendingDisabled)
{
    service.on("/newresume/supportJobs", Reply::success(supportJobs({ entry("a", 1), entry("b", 1) }, 3)));
    open({ "a", "b" });
    // With nothing but applied rows there is no job to send, so select-all must not enable the
    // button.
    ui::Driver::tap(*screen->leftNavBtn());
    EXPECT_FALSE(sendable());
    send();
    settle();
    // The membership check is the first request of a send, so its absence shows that the tap
    // started nothing.
    EXPECT_TRUE(sent("/personal/baseinfo/getVip").empty());
    EXPECT_TRUE(sent("/newresume/batchApply").empty());
}

TEST_F(BatchTest, OtherMembersSendOneJobAtATime)
{
    service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 1 } }));
    open();
    tapRow(0);
    tapRow(1);
    send();
    ASSERT_TRUE(waitFor([&] { return card() != nullptr; }));
    EXPECT_TRUE(ui::ViewQuery::findByText(*card(), SendResumeVC::kUpsellText));
    // The upsell comes before the resume steps: with two jobs ticked and vip 1, no resume is asked
    // for.
    EXPECT_TRUE(sent("/newresume/exist").empty());
    EXPECT_TRUE(sendable()) << "the upsell ends the send";

    tapCard("完成投递");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<UpgradeViewController>(top()) != nullptr; }));
    EXPECT_TRUE(card()) << "the panel stays under the upgrade page";
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    // Here the button closes the panel and stays on the screen, unlike on the success panel, where
    // it leaves the screen.
    tapCard("返回");
    EXPECT_FALSE(card());

    // Unticks b, leaving a alone. A single job passes the membership check with vip 1, so the send
    // goes on to the resume choice.
    tapRow(1);
    sendWithResume();
    ASSERT_TRUE(waitFor([&] { return sent("/newresume/batchApply").size() == 1; }));
    EXPECT_EQ(lastParameter("/newresume/batchApply"),
              (fnd::Value { { "userId", "42" }, { "jobIds", "a" }, { "resumeId", "9001" } }));
}

TEST_F(BatchTest, MemberTurnedGoldFinishesWithTheResumeChoice)
{
    service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 1 } }));
    open();
    tapRow(1);
    tapRow(0);
    send();
    ASSERT_TRUE(waitFor([&] { return card() != nullptr; }));
    // The panel's button asks for the membership again, so a change made while the panel was up
    // counts: vip 2 now continues the send instead of opening the upgrade page.
    service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 2 } }));
    tapCard("完成投递");
    ASSERT_TRUE(waitFor([] { return std::dynamic_pointer_cast<SelectBiographyView>(popup()) != nullptr; }))
        << "no resume was chosen yet";
    auto choice = std::dynamic_pointer_cast<SelectBiographyView>(popup());
    ui::Driver::tap(*choice->arrSelectBiography().front());
    ui::Driver::tap(*ui::ViewQuery::findByText(*choice, "投递"));
    ASSERT_TRUE(waitFor([&] { return sent("/newresume/batchApply").size() == 1; }));
    // Row 1 was tapped before row 0, and the ids keep that order rather than the order of the
    // list.
    EXPECT_EQ(lastParameter("/newresume/batchApply")["jobIds"], "b,a") << "in the order chosen";
}

TEST_F(BatchTest, AllowanceLimitsTheBatch)
{
    service.on("/newresume/supportJobs", Reply::success(supportJobs({ entry("a", 0), entry("b", 0), entry("c", 0) }, 2)));
    open({ "a", "b", "c" });
    ui::Driver::tap(*screen->leftNavBtn());
    sendWithResume();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    // Three jobs against an allowance of 2: the limit is applied after the resume choice, and the
    // batch is refused whole rather than cut to the first two.
    EXPECT_EQ(answerAlert(), "提示/今日你还可以批量投递2份简历");
    EXPECT_TRUE(sent("/newresume/batchApply").empty());

    // Unticking c leaves two jobs, which equals the allowance and is accepted.
    tapRow(2);
    EXPECT_EQ(screen->sendableJobIds().size(), 2u);
    sendWithResume();
    ASSERT_TRUE(waitFor([&] { return sent("/newresume/batchApply").size() == 1; }));
    EXPECT_EQ(lastParameter("/newresume/batchApply"),
              (fnd::Value { { "userId", "42" }, { "jobIds", "a,b" }, { "resumeId", "9001" } }));
}

TEST_F(BatchTest, SuccessFetchesTheListAgainAndTheGoldPanelReplacesTheScreen)
{
    open();
    tapRow(0);
    // Replaced after the screen has loaded but before sending, so this reply answers the second
    // list request, the one made after success.
    service.on("/newresume/supportJobs", Reply::success(supportJobs({ entry("a", 1), entry("b", 0), entry("c", 0),
                                                                       entry("d", 1) },
                                                                     2)));
    sendWithResume();
    ASSERT_TRUE(waitFor([&] { return card() != nullptr && sent("/newresume/supportJobs").size() == 2; }));
    // The request being sent does not mean that its reply has been handled; the allowance going
    // from 3 to 2 shows that it has.
    ASSERT_TRUE(waitFor([&] { return screen->surPlus() == 2; }));
    EXPECT_TRUE(screen->sendList().empty()) << "the sent job is now applied to";
    EXPECT_EQ(card()->frame().size.height, 210);

    tapCard("查看投递跟踪");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<DeliverRecordViewController>(top()) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<DeliverRecordViewController>(top())->isFreeCheck(), 1);
    // Two controllers remain, the root and the records: the batch screen was replaced, not
    // covered.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->viewControllers().front(), below) << "back returns to the search";
}

TEST_F(BatchTest, BackOnTheSuccessPanelPops)
{
    open();
    tapRow(0);
    sendWithResume();
    ASSERT_TRUE(waitFor([&] { return card() != nullptr; }));
    tapCard("返回");
    ASSERT_TRUE(waitFor([&] { return top() == below; }));
}

TEST_F(BatchTest, RefusalsAndFailuresOfBothRequests)
{
    struct Case {
        Reply reply;
        std::string alert;
    };
    const Case cases[] = {
        { Reply::envelope(3001, "今日已达上限"), "提示/今日已达上限" },
        { Reply::dropConnection(), "提示/请检查网络连接！" },
        { Reply::raw("<html/>"), "提示/请检查网络连接！" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        service.on("/newresume/supportJobs", row.reply);
        // Keeps the record to one list request per row.
        service.clearRequests();
        open({ "a" });
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), row.alert);
        // A failed list request leaves an empty table behind the alert, whether it was refused or
        // got no usable reply.
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    }
    // From here the list loads again, so the same three failures now hit the batch request
    // instead.
    service.on("/newresume/supportJobs", Reply::success(supportJobs({ entry("a", 0) }, 3)));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        service.on("/newresume/batchApply", row.reply);
        open({ "a" });
        tapRow(0);
        sendWithResume();
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), row.alert);
        EXPECT_FALSE(card());
        // The ticked job survives the failure, so the user can send again without choosing it
        // anew.
        EXPECT_TRUE(sendable()) << "ready to send again";
    }
}

TEST_F(BatchTest, IncompleteResumeOffersItsPageAndCreatingOne)
{
    service.on("/newresume/iscompleted", Reply::success({ { "result", 0 } }));
    open();
    tapRow(0);
    sendWithResume();
    // Compared by class name, which spares this file the header of that pop-up.
    ASSERT_TRUE(waitFor([] { return popup() && popup()->className() == "PerfectResume"; }));
    EXPECT_TRUE(sent("/newresume/batchApply").empty());
}

TEST(SendResumeCellLayout, BadgeFollowsTheNameUpToItsLimit)
{
    // Up to a name width of 210 the badge sits 10 after the name: 45 + 100 + 10 = 155 and 45 + 210
    // + 10 = 265. At 211 the sum would be 266, but the result is 275, so the width of 210 still
    // belongs to the first case.
    EXPECT_DOUBLE_EQ(SendResumeCell::badgeX(45, 100), 155);
    EXPECT_DOUBLE_EQ(SendResumeCell::badgeX(45, 210), 265);
    EXPECT_DOUBLE_EQ(SendResumeCell::badgeX(45, 211), 275);
}

} // namespace
