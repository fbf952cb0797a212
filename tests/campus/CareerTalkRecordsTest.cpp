/*
 * Runs the career talk list in both its kinds, the user's own talks and the reminders, against a
 * loopback service, after a first test of the date helpers alone. The fixture starts the service,
 * points the client package at it and signs a user in; its handlers page a shared vector of talks
 * and report a separately settable total. A test opens the list, waits until the expected number
 * of list requests is out and the window has stopped loading, then compares the requests sent with
 * the rows shown. Talks and total are shared with the handlers and change under the mutex once a
 * screen is open.
 */
#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/CareerTalkDays.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkListViewController.h"
#include "campus/JobTypeCustomViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

using loopback::Reply;

constexpr const char* kRecoList = "/campusTalk/recoList";
constexpr const char* kRemindList = "/campusTalk/remindList";
constexpr const char* kRecoDel = "/campusTalk/recoDel";
constexpr const char* kRecoClear = "/campusTalk/recoClear";
constexpr const char* kPhoneCheck = "/join/isPhoneAccount";

// Talk `id` of a list reply, on 2024-03-`day` at 14:30.
fnd::Value listedTalk(int id, int day, std::string state = "1", std::string name = {})
{
    // The text is 19 characters, such as "2024-03-07 14:30:00", so 32 bytes hold it with its
    // terminator. `%02d` keeps the day at two digits, which the pattern used for reading it
    // expects.
    char date[32];
    std::snprintf(date, sizeof date, "2024-03-%02d 14:30:00", day);
    // An empty name falls back to one built from the id, so id 7 gives "宣讲会7". The id travels as
    // text, which is why the tests compare ids as strings.
    return {{"campusTalkId", std::to_string(id)},
            {"campusTalkName", name.empty() ? "宣讲会" + std::to_string(id) : name},
            {"cityName", "北京"},
            {"startTime", date},
            {"universityName", "清华大学"},
            {"state", std::move(state)}};
}

// Calls the helpers with the pattern that includes seconds, as the service's start times do here.
// The locale is passed in, so the result doesn't depend on the machine's language: the same style
// gives "下午" for zh_CN and "PM" for en_US.
TEST(CareerTalkRecordTimes, ReadWithSecondsAndKeepTheDevicesDayPeriod)
{
    EXPECT_EQ(CareerTalkDays::timeText("2024-03-01 14:30:00", "yyyy-MM-dd HH:mm:ss", fnd::Locale("zh_CN")), "02:30 下午");
    EXPECT_EQ(CareerTalkDays::timeText("2024-03-01 00:05:00", "yyyy-MM-dd HH:mm:ss", fnd::Locale("en_US")), "12:05 AM");
    EXPECT_EQ(CareerTalkDays::timeText("2024-03-01 14:30", "yyyy-MM-dd HH:mm:ss", fnd::Locale("zh_CN")), "")
        << "a start without seconds does not read";

    // The day is the leading part of the start text, not a parsed date. A start that is shorter
    // than that part and doesn't parse can therefore still act as the key of a section.
    CareerTalk talk;
    talk.setStartTime("2024-03-07 09:00:00");
    EXPECT_EQ(CareerTalkDays::headerText({talk}, "yyyy-MM-dd HH:mm:ss"), "2024-03-07 周四");
    talk.setStartTime("3月7日");
    EXPECT_EQ(CareerTalkDays::dayOf(talk), "3月7日") << "a short start groups under its whole text";
}

// The list in a shown navigation stack, signed in as user 42 with skin 1, against a loopback
// service whose two lists page `talks` by the request's 1-based window and report `total`.
class CareerTalkRecords : public ScreenFixture {
protected:
    // The order matters: the service starts before the package is written, because the package
    // carries its base URL, and all files are in place before a test opens a screen. Handlers are
    // registered here once; a test that needs another answer replaces one with a later `on`.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.url("/web")}});
        const std::filesystem::path resources = JOBCLIENT_RESOURCES_DIR;
        std::filesystem::copy(resources / "campus", testing_support::packageDir() / "campus");
        std::filesystem::create_directories(testing_support::sandboxRoot() / "Documents");
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, testing_support::sandboxRoot() / "Documents" / "job.db");
        signIn("1");

        // Three talks a day from 1 March: talks 19, 20 and 21 share 7 March across the pages.
        for (int id = 1; id <= 25; ++id)
            talks.push_back(listedTalk(id, 1 + (id - 1) / 3));
        // Kept apart from `talks.size()` so that a test can report more or fewer talks than the
        // service really hands out.
        total = 25;
        service.on(kPhoneCheck, Reply::success({{"status", 1}}));
        for (const char* list : {kRecoList, kRemindList})
            service.on(list, [this](const loopback::ReceivedRequest& request) { return answerList(request); });
        // Really removes the talk instead of only answering, so the reload that follows shows the
        // effect: after deleting "2" the first window holds 1, 3, 4 and so on, and the total falls
        // from 25 to 24. An unknown id removes nothing and still succeeds.
        service.on(kRecoDel, [this](const loopback::ReceivedRequest& request) {
            std::lock_guard lock(mutex);
            const auto id = (*request.parameter)["campustalkids"].get<std::string>();
            std::erase_if(talks, [&](const fnd::Value& talk) { return talk["campusTalkId"] == id; });
            total = static_cast<long long>(talks.size());
            return Reply::success();
        });
        // Zeroes the total along with the talks; otherwise the reload would bring an empty page
        // that still promises more.
        service.on(kRecoClear, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            talks.clear();
            total = 0;
            return Reply::success();
        });
        // Requests the tests don't care about, such as those of screens pushed on top, get a plain
        // success, so they raise no failure of their own.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(); });
    }

    // The screen goes first and the clock moves on, so that pending timers and replies run out
    // while the service is still up. Resetting the text measurer undoes what the marker test
    // installs, which would otherwise change the measuring in later tests. The database closes
    // before the base fixture tears down.
    void TearDown() override
    {
        screen.reset();
        testing_support::advance(2);
        service.stop();
        gfx::TextMeasurer::setCurrent(nullptr);
        SQLiteUtil::sharedInstance().closeDataBase();
        ScreenFixture::TearDown();
    }

    // A null skin leaves the key out of the record altogether, which is a different case from the
    // skin "0". The record replaces the whole stored one, so it must be written before the screen
    // that reads it opens.
    static void signIn(const char* skin)
    {
        fnd::Value record{{"userId", "42"}};
        if (skin)
            record["skin"] = skin;
        Common::setObjectToUserDefaultsWithKey(record, "UserData");
    }

    // Answers both kinds of list from the same talks. It runs for the service, not in the test
    // body, hence the lock over talks and total while the page is put together.
    Reply answerList(const loopback::ReceivedRequest& request)
    {
        std::lock_guard lock(mutex);
        const auto& parameter = *request.parameter;
        const auto begin = static_cast<std::size_t>(fnd::intValue(parameter["beginIndex"]));
        const auto end = static_cast<std::size_t>(fnd::intValue(parameter["endIndex"]));
        fnd::Value page = fnd::Value::array();
        // The window is 1-based and inclusive. With 25 talks, 21 to 40 stops at 25 and gives five,
        // while 41 to 60 gives none. The check `i >= 1` keeps a begin of 0 from reading
        // `talks[-1]`.
        for (std::size_t i = begin; i >= 1 && i <= std::min(end, talks.size()); ++i)
            page.push_back(talks[i - 1]);
        Reply reply = Reply::success({{"total", total}, {"campusTalkList", page}});
        if (delay > 0)
            reply.after(delay);
        return reply;
    }

    // Keeps the screen in the fixture as well, so a test can still inspect it after it has left
    // the navigation stack.
    std::shared_ptr<CareerTalkListViewController> open(const std::string& flag)
    {
        screen = push(CareerTalkListViewController::initWithFlag(flag));
        return screen;
    }

    // Adds up both kinds, so a request sent to the wrong list also breaks an expected count.
    std::size_t listRequests() const
    {
        return service.requestsFor(kRecoList).size() + service.requestsFor(kRemindList).size();
    }

    // Counting requests alone would return while the reply is still on its way; the window has to
    // stop loading too. The count is cumulative since the last `clearRequests`, so the second load
    // of a test waits for 2. Its result needs an assertion, or a timeout passes unnoticed.
    bool waitForLists(std::size_t count)
    {
        return testing_support::runUntil([&] { return listRequests() >= count && !screen->window().loading(); });
    }

    std::vector<fnd::Value> sent(const char* path) const
    {
        // A request without a parameter appears as a null value instead of being skipped, so
        // positions and sizes still match the requests.
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(path))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    // Lets calls on the worker come back and be applied.
    void settle(double seconds = 0.3) { testing_support::runUntilQuiet(seconds); }

    std::size_t rows() const { return CareerTalkDays::countOf(screen->careerTalkList()); }

    std::vector<std::string> ids() const
    {
        std::vector<std::string> shown;
        for (const auto& section : screen->careerTalkList())
            for (const auto& talk : section)
                shown.push_back(talk.careerTalkId().value_or(""));
        return shown;
    }

    // Lays the table out first, so that after a reload the cell belongs to the current rows. The
    // result is null if there is no such row or the cell is of another class.
    std::shared_ptr<CareerTalkCell> cellAt(int section, int row)
    {
        screen->table()->layoutIfNeeded();
        return std::dynamic_pointer_cast<CareerTalkCell>(screen->table()->cellForRowAtIndexPath({section, row}));
    }

    // The assertion ends only this helper, not the calling test, so a missing text is reported and
    // the test runs on from there.
    void tapText(const std::string& text)
    {
        auto view = ui::ViewQuery::findByText(*window, text);
        ASSERT_TRUE(view) << text;
        ui::Driver::tap(*view);
    }

    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    // Both halves count: the text must be visible and the table hidden, so a text drawn over a
    // visible list doesn't pass.
    bool noDataShown() const { return !screen->NoDataTips()->isHidden() && screen->table()->isHidden(); }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<CareerTalkListViewController> screen;
    // Guards `talks` and `total`, which the handlers read and change while a test body may be
    // changing them too.
    std::mutex mutex;
    std::vector<fnd::Value> talks;
    long long total = 0;
    // Seconds that a list reply is held back. It is atomic because the tests set it without taking
    // the mutex. Only the list replies use it; deletions answer at once.
    std::atomic<double> delay{0};
};

// Flag "0" is the user's own list, with a bar button that leads to the customisation; "1" and "2"
// both give the reminder list without that button.
TEST_F(CareerTalkRecords, EachKindSetsUpItsOwnTitleTextsAndBar)
{
    open("0");
    EXPECT_TRUE(showsText("我的宣讲会"));
    EXPECT_EQ(screen->NoDataTips()->text(), "暂无我的宣讲会~");
    ASSERT_TRUE(screen->rightNavItem());
    EXPECT_EQ(screen->table()->frame().minY(), 64);
    EXPECT_EQ(screen->table()->backgroundColor(), gfx::Color::fromRgb255(248, 248, 248));

    ASSERT_TRUE(waitForLists(1));
    screen->rightNavItemClicked();
    auto custom = std::dynamic_pointer_cast<JobTypeCustomViewController>(navigation->topViewController());
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustom());
    EXPECT_TRUE(custom->hidesBottomBarWhenPushed());

    for (const char* flag : {"1", "2"}) {
        SCOPED_TRACE(flag);
        // Replaces the navigation root, so each flag starts on a fresh stack and `showsText` can't
        // find a text of the screen before.
        showRoot(ui::ViewController::create());
        open(flag);
        EXPECT_TRUE(showsText("提醒记录"));
        EXPECT_EQ(screen->NoDataTips()->text(), "暂无提醒记录~");
        EXPECT_FALSE(screen->rightNavItem());
    }
}

// The list asks about the phone first and loads only after a good answer. A success needs either
// the status 1 or a phone; a success with neither, like a refusal, leads to the binding screen,
// and a reply that can't be read leads to an alert. The last two outcomes must send no list
// request.
TEST_F(CareerTalkRecords, ThePhoneCheckDecidesWhatLoads)
{
    enum class Then { Loads, Binds, Alerts };
    const struct {
        const char* name;
        // A factory, so that each row builds its reply when its turn comes.
        std::function<Reply()> phone;
        const char* flag;
        Then then;
        // Set only in the rows that load; the switch reads it in that branch alone, so the null
        // never reaches `sent`.
        const char* list = nullptr;
    } cases[] = {
        {"phone account, my talks", [] { return Reply::success({{"status", 1}}); }, "0", Then::Loads, kRecoList},
        {"bound phone, reminders", [] { return Reply::success({{"phone", "13800000000"}}); }, "1", Then::Loads, kRemindList},
        {"no phone", [] { return Reply::success(fnd::Value::object()); }, "0", Then::Binds},
        {"refused", [] { return Reply::envelope(3001, "失败"); }, "1", Then::Binds},
        {"transport failure", [] { return Reply::dropConnection(); }, "0", Then::Alerts},
        {"not JSON", [] { return Reply::raw("<html>busy</html>"); }, "1", Then::Alerts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        // Counts and contents below are per row, so the requests of the row before must go.
        service.clearRequests();
        service.on(kPhoneCheck, c.phone());
        open(c.flag);
        ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor(kPhoneCheck).empty(); }));
        // The phone check has only been sent at this point. Settling lets its answer take effect,
        // without which "no list request" would hold simply because it was too early.
        settle();
        EXPECT_EQ(sent(kPhoneCheck), (std::vector<fnd::Value>{{{"userId", "42"}}}));
        const auto top = navigation->topViewController();
        switch (c.then) {
        case Then::Loads:
            EXPECT_EQ(sent(c.list), (std::vector<fnd::Value>{{{"userId", "42"}, {"beginIndex", "1"}, {"endIndex", "20"}}}));
            EXPECT_EQ(listRequests(), 1u);
            EXPECT_EQ(top, screen);
            break;
        case Then::Binds: {
            auto binding = std::dynamic_pointer_cast<BindingViewController>(top);
            ASSERT_TRUE(binding);
            EXPECT_EQ(binding->flag(), 0);
            EXPECT_TRUE(binding->hidesBottomBarWhenPushed());
            EXPECT_EQ(listRequests(), 0u);
            break;
        }
        case Then::Alerts:
            EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 请检查网络连接！"}));
            EXPECT_EQ(top, screen);
            EXPECT_EQ(listRequests(), 0u);
            break;
        }
    }
}

// Signing out removes the stored record before the screen opens. The sign-in screen is pushed when
// the list appears, and popping it makes the list appear a second time; that second appearance
// must neither push it again nor send anything.
TEST_F(CareerTalkRecords, SignedOutOffersTheSignInOnceAndSendsNothing)
{
    Common::setObjectToUserDefaultsWithKey(nullptr, "UserData");
    open("0");
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController()));
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    settle();
    EXPECT_EQ(navigation->topViewController(), screen) << "no second sign-in on the way back";
    EXPECT_TRUE(noDataShown());
    EXPECT_TRUE(service.requestsFor(kPhoneCheck).empty());
    EXPECT_EQ(listRequests(), 0u);
}

// Follows the window through a full page, a short page and an empty one. With a total of 30 and
// only 25 talks the footer has to stay, since it goes by rows shown against the total and not by
// how full the last page was.
TEST_F(CareerTalkRecords, PagesMeetInsideADayAndTheFooterLastsUntilTheTotal)
{
    total = 30; // five more than the service has
    open("0");
    ASSERT_TRUE(waitForLists(1));
    EXPECT_EQ(rows(), 20u);
    // Twenty talks at three a day are six full days and two talks of the seventh, hence seven
    // sections. The last one is still incomplete and is the one the next page has to extend.
    EXPECT_EQ(screen->careerTalkList().size(), 7u);
    EXPECT_FALSE(screen->footer()->isHidden());
    EXPECT_FALSE(noDataShown());
    auto header = screen->tableViewViewForHeaderInSection(*screen->table(), 6);
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().front());
    EXPECT_EQ(label->text(), "2024-03-07 周四");
    EXPECT_EQ(label->frame().origin, (gfx::Point{10, 2}));
    EXPECT_EQ(label->textColor(), gfx::Color::fromRgb255(84, 102, 139));
    EXPECT_EQ(header->frame().height(), 25);

    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(waitForLists(2));
    EXPECT_EQ(rows(), 25u);
    // All 25 talks make eight full days and one talk on the ninth.
    ASSERT_EQ(screen->careerTalkList().size(), 9u);
    const auto& seventh = screen->careerTalkList()[6];
    ASSERT_EQ(seventh.size(), 3u) << "talk 21 joins the day of talks 19 and 20";
    EXPECT_EQ(seventh[2].careerTalkId(), "21");
    EXPECT_EQ(screen->table()->numberOfSections(), 9);
    EXPECT_FALSE(screen->footer()->isHidden()) << "25 of 30";

    // The service has nothing past 25: the empty page leaves the window where it was.
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(waitForLists(3));
    // The window moves by the size asked for, not by the rows received: 21 to 40 brought only five
    // talks, yet the next begin is 41 and not 26. The empty page doesn't move it on to 61.
    EXPECT_EQ(screen->window().next().begin, 41);
    EXPECT_FALSE(screen->footer()->isHidden());

    {
        std::lock_guard lock(mutex);
        total = 25;
    }
    // Until the refreshing has ended, another pull wouldn't start a load.
    testing_support::advance(1.5); // the footer ends its refreshing
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(waitForLists(4));
    EXPECT_TRUE(screen->footer()->isHidden());
    std::vector<std::pair<std::string, std::string>> windows;
    for (const auto& parameters : sent(kRecoList))
        windows.emplace_back(parameters["beginIndex"], parameters["endIndex"]);
    // The window 41 to 60 appears twice: once for the empty page under the total of 30, and again
    // after the total fell to 25. That second reply is empty as well, but 25 rows now meet the
    // total, so the footer goes.
    EXPECT_EQ(windows, (std::vector<std::pair<std::string, std::string>>{{"1", "20"}, {"21", "40"}, {"41", "60"}, {"41", "60"}}));
}

TEST_F(CareerTalkRecords, AnEmptyListShowsOnlyItsKindsTextUntilTalksCome)
{
    for (const auto& [flag, text] : {std::pair{"0", "暂无我的宣讲会~"}, std::pair{"1", "暂无提醒记录~"}}) {
        SCOPED_TRACE(flag);
        {
            std::lock_guard lock(mutex);
            // Only the reported total drops to 0. The talks stay in place, so the reply still
            // carries a page, and the screen has to go by the total to show its empty text.
            total = 0;
        }
        showRoot(ui::ViewController::create());
        service.clearRequests();
        open(flag);
        ASSERT_TRUE(waitForLists(1));
        EXPECT_TRUE(noDataShown());
        EXPECT_TRUE(showsText(text));
        EXPECT_TRUE(screen->footer()->isHidden());

        // Back from another screen, the list loads afresh from its first window.
        {
            std::lock_guard lock(mutex);
            total = 25;
        }
        // Covering and uncovering the list makes it appear again, which starts a load from window
        // 1. Exactly 20 rows afterwards shows that the reload replaces rows and doesn't append to
        // them.
        navigation->pushViewController(ui::ViewController::create(), false);
        navigation->popViewController(false);
        ASSERT_TRUE(waitForLists(2));
        EXPECT_EQ(rows(), 20u);
        EXPECT_FALSE(noDataShown());
    }
}

// Goes through the dialog twice, first closing it and then deleting. The row at section 0, row 1
// is the second talk of 1 March, so its id is "2" throughout.
TEST_F(CareerTalkRecords, DeletingOneAskHowThenReloadsWithoutIt)
{
    open("0");
    ASSERT_TRUE(waitForLists(1));
    ASSERT_TRUE(ui::ControllerDriver::swipeRow(*screen->table(), {0, 1}));
    auto deleteButton = cellAt(0, 1)->deleteConfirmationButton();
    ASSERT_TRUE(deleteButton);
    EXPECT_TRUE(ui::ViewQuery::findByText(*deleteButton, "删除"));
    ui::Driver::tap(*deleteButton);
    EXPECT_EQ(screen->deleteID(), "2");
    ASSERT_TRUE(screen->deleteView());
    // The dialog hangs on the window, not on the screen's own view, so it covers the navigation
    // bar as well. That is why its close button can sit above the bar.
    EXPECT_EQ(screen->deleteView()->superview(), window);
    EXPECT_EQ(screen->deleteView()->frame(), (gfx::Rect{0, 0, 320, ui::Screen::main().bounds().height()}));
    EXPECT_DOUBLE_EQ(screen->deleteView()->alpha(), 0.9);
    EXPECT_TRUE(showsText("请选择删除方式"));
    EXPECT_EQ(screen->deleteOne()->frame(), (gfx::Rect{20, 180, 280, 35}));
    EXPECT_EQ(screen->deleteAll()->frame(), (gfx::Rect{20, 230, 280, 35}));

    // The close button, over the navigation bar, sends nothing.
    ui::Driver::tapAt({ui::Screen::main().bounds().width() - 34, 40});
    EXPECT_FALSE(screen->deleteView());
    EXPECT_FALSE(showsText("删除本条宣讲会"));
    // Gives a wrongly sent deletion time to reach the service before its absence is checked.
    settle();
    EXPECT_TRUE(service.requestsFor(kRecoDel).empty());

    ASSERT_TRUE(ui::ControllerDriver::swipeToDelete(*screen->table(), {0, 1}));
    tapText("删除本条宣讲会");
    EXPECT_FALSE(screen->deleteView());
    ASSERT_TRUE(waitForLists(2));
    EXPECT_EQ(sent(kRecoDel), (std::vector<fnd::Value>{{{"userId", "42"}, {"campustalkids", "2"}}}));
    EXPECT_EQ(sent(kRecoList).back(), (fnd::Value{{"userId", "42"}, {"beginIndex", "1"}, {"endIndex", "20"}}));
    // 24 talks remain, so the first window is full again.
    EXPECT_EQ(rows(), 20u);
    const auto shown = ids();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "2"), shown.end());
    EXPECT_EQ(shown[1], "3");
}

// The swiped row, talk 7, only opens the dialog; the clear request names the user and no talk. The
// reload then gets a total of 0 and ends on the empty text without an alert.
TEST_F(CareerTalkRecords, DeletingAllAsksNothingMoreAndEndsOnTheEmptyText)
{
    open("0");
    ASSERT_TRUE(waitForLists(1));
    ASSERT_TRUE(ui::ControllerDriver::swipeToDelete(*screen->table(), {2, 0}));
    tapText("删除全部宣讲会");
    ASSERT_TRUE(waitForLists(2));
    EXPECT_EQ(sent(kRecoClear), (std::vector<fnd::Value>{{{"userId", "42"}}}));
    EXPECT_TRUE(service.requestsFor(kRecoDel).empty());
    EXPECT_TRUE(noDataShown());
    EXPECT_EQ(rows(), 0u);
    EXPECT_TRUE(alerts().empty());
}

// A page asked for before a deletion must not be added to the list loaded after it. The reply for
// 21 to 40 is held back, the deletion starts meanwhile, and the reload begins at 1.
TEST_F(CareerTalkRecords, APageOfTheLoadBeforeADeletionAddsNothing)
{
    open("0");
    ASSERT_TRUE(waitForLists(1));
    delay = 0.4;
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(testing_support::runUntil([&] { return listRequests() == 2; }));
    // Called directly, without the swipe and the dialog, so that the deletion surely starts while
    // the page is still pending.
    screen->deleteOneMethod("1");
    EXPECT_TRUE(screen->deleting());
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitForLists(3));
    // Longer than the 0.4 seconds of delay, so the old page has had time to come in. Had it been
    // applied, there would be more than 20 rows.
    settle(0.8);
    EXPECT_EQ(listRequests(), 3u) << "a pull during the deletion sends nothing";
    EXPECT_EQ(sent(kRecoList).back()["beginIndex"], "1");
    EXPECT_EQ(rows(), 20u) << "the first window of 24 talks, nothing of the page 21-40 before";
    EXPECT_EQ(ids().front(), "2");
}

TEST_F(CareerTalkRecords, TheReminderListOffersNoSwipe)
{
    open("1");
    ASSERT_TRUE(waitForLists(1));
    ASSERT_TRUE(ui::ControllerDriver::swipeRow(*screen->table(), {0, 0}));
    EXPECT_FALSE(screen->table()->indexPathShowingDeleteConfirmation());
    // Calls the table's callback directly, because the gesture alone can't reach it. The reminder
    // list must refuse a delete that arrives this way too.
    screen->tableViewCommitEditingStyleForRowAtIndexPath(*screen->table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_FALSE(screen->deleteView());

    // A row opens its talk with the record as the list read it.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 1}));
    testing_support::runUntilIdle();
    auto detail = std::dynamic_pointer_cast<CareerTalkDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->careerTalk().careerTalkId(), "2");
    // The seconds are still there, so the detail screen gets the service's own text and not a
    // shortened one.
    EXPECT_EQ(detail->careerTalk().startTime(), "2024-03-01 14:30:00");
    EXPECT_EQ(detail->careerTalk().state(), "1");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

// Checks the marker's place, which follows the width of the title, and its colour, which follows
// the talk's state and the user's skin. A fixed measurer makes the widths the same on every
// machine.
TEST_F(CareerTalkRecords, TheReminderMarkerFollowsTitleStateAndSkin)
{
    // 17 points a Chinese character: a title of 18 wraps at 280 and is cut to 240.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    const std::string longTitle = "星河科技二零二七届全国重点高校专场宣讲";
    {
        std::lock_guard lock(mutex);
        talks = {listedTalk(1, 1, "0", "宣讲会甲"), listedTalk(2, 1, "1", longTitle)};
        total = 2;
    }
    // The skin is stored before the screen opens, so the new screen works with it. Clearing the
    // requests lets the wait count from 1 again.
    const auto reopen = [&](const char* flag, const char* skin) {
        signIn(skin);
        showRoot(ui::ViewController::create());
        service.clearRequests();
        open(flag);
        ASSERT_TRUE(waitForLists(1));
    };
    const struct {
        const char* skin;
        gfx::Color reminded;
    } skins[] = {{"3", gfx::Color::fromRgb255(255, 0, 131)}, {nullptr, gfx::Color::fromRgb255(0, 187, 218)},
                 {"0", gfx::Color::fromRgb255(0, 187, 218)}, {"2", gfx::Color::fromRgb255(0, 195, 195)}};
    for (const auto& skin : skins) {
        SCOPED_TRACE(skin.skin ? skin.skin : "none");
        reopen("1", skin.skin);
        auto first = cellAt(0, 0);
        ASSERT_TRUE(first);
        // Four characters of 17 points are 68, and the label is 10 wider. The marker starts 4
        // points behind it: 10 + 78 + 4 = 92. For the long title below it is 10 + 240 + 4 = 254.
        EXPECT_EQ(first->titleLabel()->frame(), (gfx::Rect{10, 5, 78, 30}));
        EXPECT_EQ(first->iconImgView()->frame(), (gfx::Rect{92, 11, 19, 18}));
        EXPECT_EQ(first->iconImgView()->backgroundColor(), gfx::Color::lightGray()) << "state 0";
        EXPECT_FALSE(first->iconImgView()->isHidden());
        auto second = cellAt(0, 1);
        EXPECT_EQ(second->titleLabel()->frame(), (gfx::Rect{10, 5, 240, 30}));
        EXPECT_EQ(second->iconImgView()->frame(), (gfx::Rect{254, 11, 19, 18}));
        EXPECT_EQ(second->iconImgView()->backgroundColor(), skin.reminded);
    }

    // Reused rows take the width and colour of the talks they show now.
    const std::set<std::shared_ptr<CareerTalkCell>> before{cellAt(0, 0), cellAt(0, 1)};
    {
        std::lock_guard lock(mutex);
        std::swap(talks[0], talks[1]);
    }
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitForLists(2));
    auto longRow = cellAt(0, 0);
    auto shortRow = cellAt(0, 1);
    // Compared as sets, because it doesn't matter which of the two cells serves which row. After
    // the swap each may have to change its width and colour.
    EXPECT_EQ((std::set<std::shared_ptr<CareerTalkCell>>{longRow, shortRow}), before);
    EXPECT_EQ(longRow->titleLabel()->text(), longTitle);
    EXPECT_EQ(longRow->titleLabel()->frame().width(), 240);
    // The loop ended with skin "2", which is still signed in, hence its colour here.
    EXPECT_EQ(longRow->iconImgView()->backgroundColor(), gfx::Color::fromRgb255(0, 195, 195));
    EXPECT_EQ(shortRow->titleLabel()->frame().width(), 78);
    EXPECT_EQ(shortRow->iconImgView()->backgroundColor(), gfx::Color::lightGray());

    // My career talks keep the marker at zero size and the title where the cell has it.
    reopen("0", "3");
    auto mine = cellAt(0, 1);
    EXPECT_TRUE(mine->iconImgView()->frame().isEmpty());
    EXPECT_EQ(mine->titleLabel()->frame(), CareerTalkCell::titleFrame());
}

// Two ways a load can fail to arrive: the user leaves before the reply, or the connection drops on
// a later page. The first must change nothing on the closed screen; the second must raise one
// alert and leave rows, window and footer alone.
TEST_F(CareerTalkRecords, LeavingDuringALoadDropsItAndAFailedPageKeepsTheRows)
{
    delay = 0.4;
    open("0");
    ASSERT_TRUE(testing_support::runUntil([&] { return listRequests() == 1; }));
    ASSERT_TRUE(ui::Driver::tap(*screen->leftBtn()));
    testing_support::runUntilIdle();
    settle(0.8);
    EXPECT_NE(navigation->topViewController(), screen);
    // The fixture's own pointer keeps the popped screen alive, so its rows can still be read.
    EXPECT_EQ(rows(), 0u) << "the reply never reached the closed screen";
    EXPECT_TRUE(alerts().empty());

    delay = 0;
    showRoot(ui::ViewController::create());
    service.clearRequests();
    open("0");
    ASSERT_TRUE(waitForLists(1));
    service.on(kRecoList, Reply::dropConnection());
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(testing_support::runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 请检查网络连接！"}));
    EXPECT_EQ(rows(), 20u);
    // The failed page was 21 to 40. The begin stays at 21, so another pull asks for the same page
    // and no talks are skipped.
    EXPECT_EQ(screen->window().next().begin, 21);
    EXPECT_FALSE(screen->footer()->isHidden());
    EXPECT_FALSE(noDataShown());
}

} // namespace
