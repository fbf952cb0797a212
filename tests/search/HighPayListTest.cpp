/*
 * Runs the recommended jobs screen against a loopback service, from its first request through the
 * filled list to an opened posting. Replies are delayed, dropped or refused to see how the
 * overlay, the alerts and the screen's lifetime behave. Since requests complete away from the main
 * thread, the tests run the main loop until a condition holds before they check a result.
 */
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "search/AdvancedJobListCell.h"
#include "search/AdvancedJobsViewController.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "tools/loopback/Reply.h"

#include <gtest/gtest.h>

#include <atomic>

using loopback::Reply;

namespace {

// Salaries and the type are strings, as the screen must turn them into text and a number itself.
fnd::Value job(const std::string& id, const std::string& type, const std::string& minimum, const std::string& maximum)
{
    return { { "jobId", id }, { "jobName", "职位" + id }, { "entName", "某公司" }, { "minSalary", minimum },
             { "maxSalary", maximum }, { "jobType", type } };
}

class HighPayList : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The service starts before the package is written, because its base URL goes into the
        // package.
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        copySearchPictures();
        // These paths all get a plain success, so each test has to script only the list request.
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/job/detail", "/newresume/hasapplied",
                                   "/job/relatedTrain", "/job/similar" })
            service.on(quiet, Reply::success());
    }

    std::shared_ptr<AdvancedJobsViewController> open()
    {
        screen = AdvancedJobsViewController::create();
        push(screen);
        return screen;
    }

    // Gives the newest alert's message, and nullopt when none is up, which keeps "no alert"
    // distinct from an alert with empty text.
    static std::optional<std::string> alertMessage()
    {
        const auto alerts = ui::Application::shared().alerts();
        if (alerts.empty())
            return std::nullopt;
        return alerts.back()->message();
    }

    std::shared_ptr<PartTimeViewController> posting() const
    {
        return std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController());
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<AdvancedJobsViewController> screen;
};

TEST_F(HighPayList, OneRequestOffTheMainThreadWithTheOverlayUpUntilItsReply)
{
    // Set by the test and read by the service's handler on another thread, hence atomic.
    std::atomic<bool> release { false };
    // Kept in an optional so that the hold can be ended in the middle of the test, not at the end
    // of its scope.
    std::optional<testing_support::WorkHold> holding(std::in_place);
    service.on("/job/recommand", [&](const loopback::ReceivedRequest&) {
        // Holds the reply back until the test has looked at the waiting screen. Without this the
        // overlay could be gone before it is checked.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::success({ { "jobList", { job("1", "3", "6000", "8000"), job("2", "1", "0", "0") } } });
    });
    open();
    // The request must have arrived before the overlay is checked; otherwise the test could be
    // looking at a screen that has not asked yet.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/job/recommand").size() == 1; }, 5));
    testing_support::runUntilQuiet(0.2);
    EXPECT_TRUE(screen->HUD()->isShowing()) << "the main thread runs on while the request waits";
    EXPECT_TRUE(screen->jobList().empty());
    // The handler is let go before the hold is dropped, and only then can the list fill.
    release = true;
    holding.reset();
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->jobList().size() == 2; }, 5));
    ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }, 3));
    const auto sent = service.requestsFor("/job/recommand");
    // Counted after the reply has been handled, so a second request sent while the first was
    // waiting would show up here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].parameter, (fnd::Value { { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "20" } }));

    auto& table = *screen->table();
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, { 0, 0 }), 66);
    auto first = std::dynamic_pointer_cast<AdvancedJobListCell>(screen->tableViewCellForRowAtIndexPath(table, { 0, 0 }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->iconName(), "ico_salary3off");
    EXPECT_TRUE(first->icon()->image());
    EXPECT_EQ(first->salaryLab()->text(), "6000-8000元/月");
    EXPECT_EQ(first->salaryLab()->textColor(), gfx::Color::fromRgb255(255, 0, 100));
    auto second = std::dynamic_pointer_cast<AdvancedJobListCell>(screen->tableViewCellForRowAtIndexPath(table, { 0, 1 }));
    // The second job has 0 for both limits, which reads as negotiable instead of "0-0元/月"; the
    // first, with 6000 and 8000, shows its range.
    EXPECT_EQ(second->salaryLab()->text(), "面议");
    EXPECT_EQ(second->titleLab()->text(), "职位2");
    EXPECT_EQ(second->companyLab()->text(), "某公司");
    EXPECT_FALSE(alertMessage());
}

TEST_F(HighPayList, AFailureAlertsAndAnEmptyReplyShowsTheEmptyList)
{
    const struct Case {
        const char* name;
        Reply reply;
        std::optional<std::string> alert;
    } cases[] = {
        { "dropped", Reply::dropConnection(), "请检查网络连接！" },
        { "refused", Reply::envelope(3001, "稍后再试"), "请检查网络连接！" },
        { "empty", Reply::success({ { "jobList", fnd::Value::array() } }), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.on("/job/recommand", c.reply);
        open();
        // A hidden overlay alone proves nothing, since it may not be up yet; the recorded request
        // shows that loading really began.
        ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing() && !service.requestsFor("/job/recommand").empty(); }, 10));
        testing_support::runUntilQuiet(0.3);
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(*screen->table(), 0), 0);
        // Requests left from this case would satisfy the next case's wait before its own request
        // was sent.
        service.clearRequests();
    }
}

TEST_F(HighPayList, TwoQuickTapsPushOnePostingAndAnIdAloneOpensIt)
{
    service.on("/job/recommand", Reply::success({ { "jobList", { job("770201", "3", "6000", "8000"), job("770202", "1", "1", "2") } } }));
    open();
    ASSERT_TRUE(testing_support::runUntil([&] { return screen->jobList().size() == 2; }, 5));
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), { 0, 0 });
    // The main loop does not run between the two taps, so the second arrives before the first push
    // can settle. The stack must hold the root, the list and one posting; a second posting would
    // make it four.
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), { 0, 1 });
    testing_support::runUntilQuiet(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "one posting on the stack";
    ASSERT_TRUE(posting());
    EXPECT_EQ(posting()->JobID(), "770201");
    // The type comes from the tapped row, "3" becoming 3. When the posting is opened below with an
    // id alone, it is 0.
    EXPECT_EQ(posting()->typeID(), 3);

    navigation->popViewController(false);
    // The loop has to run after the pop so the list can come back into view, which resets
    // isSelected and lets rows open again.
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(screen->isSelected(), 0) << "back in view, rows open again";
    screen->getJobDetail({ { "jobId", "770201" } });
    testing_support::runUntilQuiet(0.3);
    ASSERT_TRUE(posting());
    EXPECT_EQ(posting()->JobID(), "770201");
    EXPECT_EQ(posting()->typeID(), 0);
}

TEST_F(HighPayList, AReplyAfterTheScreenClosedNeverReachesIt)
{
    // The failure comes 0.3 seconds late, after the screen has been popped, and the one-second
    // wait below outlasts it.
    service.on("/job/recommand", Reply::dropConnection().after(0.3));
    std::weak_ptr<AdvancedJobsViewController> gone;
    {
        // A local pointer is used instead of the fixture's screen member, which would keep the
        // controller alive. Once the block ends, only a reference held elsewhere, such as by the
        // pending request, could stop the weak pointer from expiring.
        auto closing = AdvancedJobsViewController::create();
        push(closing);
        gone = closing;
        navigation->popViewController(false);
    }
    testing_support::runUntilQuiet(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(alertMessage());
}

} // namespace
