/*
 * Drives the travel list and travel detail screens through real pushes, taps and refreshes while a
 * scripted local service answers their calls. The fixture's handlers read plain fields such as
 * count, delay and failNext at the moment a request is handled, so a test shapes the next answer
 * by setting a field before it acts. Actions are followed by waits in two stages, first for the
 * request to be recorded and then for the screen to finish with the reply, and after that the
 * tests compare visible state, alerts and sent parameters. The test thread and the handlers share
 * these fields through one mutex, which must not be held while waiting for a reply.
 */
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/PartTravelListViewController.h"
#include "campus/TravelDetailViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "tests/web/ServiceScreenFixture.h"

#include <atomic>
#include <mutex>
#include <optional>

using loopback::Reply;

namespace {

// Job n gets id 9000 + n, so a row can be traced back to its job: the third row is n = 3 with id
// "9003".
fnd::Value travelJob(long long n)
{
    return { { "id", std::to_string(9000 + n) }, { "name", "旅游" + std::to_string(n) },
             { "createTime", "2026-12-12 10:00:00" }, { "regionName", "青海省" } };
}

// The travel screens against a service that lists `count` jobs by window and answers the
// detail, favourite and praise calls as the test sets them; signed in as 1001.
class TravelScreens : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the steps below put files in the package directory
        // and handlers on the service.
        ServiceScreenFixture::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        // Without a recursive option, copy takes the files directly inside a folder and leaves out
        // nested folders. Copying onto a file that exists throws, so the package directory must
        // not hold these files yet.
        for (const char* folder : { "campus", "company" })
            std::filesystem::copy(resources / folder, testing_support::packageDir() / folder);
        std::filesystem::copy_file(resources / "ico_goodpr.png", testing_support::packageDir() / "ico_goodpr.png");
        service.on(PartTravelListViewController::kMethod, [this](const loopback::ReceivedRequest& request) {
            std::lock_guard lock(mutex);
            // Failures are used up before anything else is looked at. The counter is shared with
            // the detail handler, so failNext = 1 drops whichever of the two calls arrives next.
            if (failNext > 0) {
                --failNext;
                return Reply::dropConnection();
            }
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            fnd::Value jobs = fnd::Value::array();
            // Both ends of the window are inclusive and the upper one is cut at count. With count
            // = 25, the window 21 to 40 yields jobs 21 to 25, and 41 to 60 yields an empty array,
            // which is still a success reply.
            for (long long n = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
                 n <= std::min(fnd::intValue(parameter.value("endIndex", fnd::Value("20"))), count); ++n)
                jobs.push_back(travelJob(n));
            Reply reply = Reply::success({ { "jobs", jobs } });
            // The delay is taken when a request is handled, so a test can hold back one reply and
            // let a later one overtake it.
            if (delay > 0)
                reply.after(delay);
            return reply;
        });
        service.on(TravelDetailViewController::kDetailMethod, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            if (failNext > 0) {
                --failNext;
                return Reply::dropConnection();
            }
            // The two flags sit beside "data", not inside it. isPraise is fixed at 0, so a freshly
            // loaded screen starts with its useful button unselected.
            return Reply::withBody(Reply::kSuccessCode, "success",
                                   { { "data", detail }, { "isCollected", isCollected }, { "isPraise", 0 } });
        });
        // The reply member goes to answer by reference and is copied there under the mutex.
        // Copying it here, before the lock, would race with a test that is replacing it.
        service.on("/travel/collect", [this](const loopback::ReceivedRequest&) { return answer(collectReply); });
        service.on("/partTime/cancle", [this](const loopback::ReceivedRequest&) { return answer(cancelReply); });
        service.on("/ent/articlePraise", [this](const loopback::ReceivedRequest&) { return answer(praiseReply); });
    }

    void TearDown() override
    {
        // Late replies and callbacks get time to run out while the fixture and its service still
        // stand.
        testing_support::runUntilQuiet(0.2);
        ServiceScreenFixture::TearDown();
    }

    // Copies the reply while holding the mutex, so a handler sees either the old reply or the new
    // one as a whole.
    Reply answer(const Reply& reply)
    {
        std::lock_guard lock(mutex);
        return reply;
    }

    // Gives the parameters in the order of the recorded requests. A request without parameters
    // becomes a null value instead of being skipped, so index n still means request n.
    std::vector<fnd::Value> sent(const std::string& method) const
    {
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(method))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    // The count is the total recorded so far, not the number of new calls. A recorded request says
    // nothing about its reply, so callers that need the result applied must wait for that
    // separately.
    bool waitFor(const std::string& method, std::size_t count)
    {
        return testing_support::runUntil([&] { return service.requestsFor(method).size() >= count; });
    }

    // Expects to be the first to open the list in a test, since it waits for a total of one list
    // request.
    std::shared_ptr<PartTravelListViewController> openList()
    {
        list = push(PartTravelListViewController::create());
        loadedList(1);
        return list;
    }

    // Until the list has sent `requests` loads and applied the last.
    void loadedList(std::size_t requests)
    {
        // The request count has to come first. Before the load starts, the list may already look
        // idle, and the second wait alone would pass on the old state. A failed ASSERT here leaves
        // this function but not its caller.
        ASSERT_TRUE(waitFor(PartTravelListViewController::kMethod, requests));
        ASSERT_TRUE(testing_support::runUntil([&] { return !list->loading() && !list->HUD()->isShowing(); }));
    }

    int rows() const { return list->table()->numberOfRowsInSection(0); }
    // The window the list will ask for next, not the one it last loaded: after jobs 1 to 20 have
    // arrived it is 21 to 40.
    std::pair<int, int> window() const { return { list->window().begin, list->window().end }; }

    // Lays the changes over the stored detail key by key, then pushes the screen for job 9001. The
    // changes stay in the fixture, so a second call in the same test starts from them.
    std::shared_ptr<TravelDetailViewController> openDetail(fnd::Value changes = fnd::Value::object())
    {
        {
            // The inner block frees the mutex before the push. The detail handler needs it too,
            // and would be stuck if it were held during the wait below.
            std::lock_guard lock(mutex);
            for (const auto& [key, value] : changes.items())
                detail[key] = value;
        }
        detailScreen = TravelDetailViewController::create();
        detailScreen->setTravelJobID("9001");
        push(detailScreen);
        // The useful button is null until the detail has been applied, which makes it the sign
        // that loading is done. EXPECT is used because ASSERT cannot return from a function that
        // has a result.
        EXPECT_TRUE(testing_support::runUntil([&] { return detailScreen->helpBtn() != nullptr; }));
        return detailScreen;
    }

    std::string collectTitle() const { return detailScreen->rightNavItem()->title().value_or(""); }
    // Needs a loaded detail, because the button is dereferenced without a check.
    std::string usefulTitle() const
    {
        return detailScreen->helpBtn()->titleForState(ui::ControlState::Normal).value_or("");
    }

    // Taps the useful button, waits for the call and its answer.
    void tapUseful()
    {
        // Counted before the tap, so that the wait below is met by this tap's own call and not by
        // an earlier one.
        const auto before = service.requestsFor("/ent/articlePraise").size();
        ui::Driver::tap(*detailScreen->helpBtn());
        // Checked before the event loop runs again, so the button must be disabled within the tap
        // itself.
        EXPECT_FALSE(detailScreen->helpBtn()->isEnabled()) << "no taps while the call runs";
        ASSERT_TRUE(waitFor("/ent/articlePraise", before + 1));
        // The button comes back after failed calls as well, so this wait also serves the tests
        // with refused or lost replies.
        ASSERT_TRUE(testing_support::runUntil([&] { return detailScreen->helpBtn()->isEnabled(); }));
    }

    // The method is the call the tap is expected to make: the collect path when the job is not
    // kept, the cancel path when it is. If the screen picks the other one, the wait for the
    // request fails.
    void tapFavourite(const std::string& method)
    {
        const auto before = service.requestsFor(method).size();
        detailScreen->rightNavItemClicked();
        EXPECT_FALSE(detailScreen->rightNavItem()->isEnabled()) << "no taps while the call runs";
        ASSERT_TRUE(waitFor(method, before + 1));
        ASSERT_TRUE(testing_support::runUntil([&] { return detailScreen->rightNavItem()->isEnabled(); }));
    }

    // Handlers run on another thread than the test and hold this while they read the fields below.
    // Tests take it when they replace a value or a reply.
    std::mutex mutex;
    long long count = 20;
    double delay = 0;
    // How many of the coming list or detail requests are dropped without a reply.
    int failNext = 0;
    int isCollected = 0;
    fnd::Value detail { { "id", "9001" },          { "name", "青海湖骑行志愿者" }, { "regionName", "青海省" },
                        { "address", "共和县" },     { "contractor", "马老师" },     { "phone", "123" },
                        { "email", "a@b.example" },  { "qq", "800123" },             { "content", "接待骑行者。" },
                        { "praise", "0" } };
    Reply collectReply = Reply::success();
    Reply cancelReply = Reply::success();
    Reply praiseReply = Reply::success();
    // Set when a test opens the screen; the helpers above dereference these two without a check.
    std::shared_ptr<PartTravelListViewController> list;
    std::shared_ptr<TravelDetailViewController> detailScreen;
};

// The list.

TEST_F(TravelScreens, EmptyFirstReplyShowsTheNoDataLabelAndKeepsTheFirstWindow)
{
    count = 0;
    // Taken before the list opens, so that the later comparison covers this exchange.
    const auto rowsBefore = trafficRows();
    openList();
    EXPECT_EQ(sent(PartTravelListViewController::kMethod).at(0), (fnd::Value { { "beginIndex", "1" }, { "endIndex", "20" } }));
    EXPECT_EQ(list->title(), "兼职旅游");
    EXPECT_FALSE(list->NoDataTips()->isHidden());
    EXPECT_EQ(list->NoDataTips()->text(), "暂无兼职旅游信息~");
    // An empty page does not move the window, so the next load would ask for 1 to 20 again.
    EXPECT_EQ(window(), std::make_pair(1, 20));
    EXPECT_FALSE(list->HUD()->isShowing());
    EXPECT_TRUE(testing_support::runUntil([&] { return trafficRows() > rowsBefore; })) << "the exchange is counted";
}

TEST_F(TravelScreens, PagesAppendAndAnEmptyPageKeepsRowsAndWindow)
{
    // 25 jobs make one full page, one page of five and then nothing. The window moves on by 20
    // after the short page too, from 21-40 to 41-60, and stays there once a page comes back empty.
    count = 25;
    openList();
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(list->NoDataTips()->isHidden());
    EXPECT_EQ(window(), std::make_pair(21, 40));

    ASSERT_TRUE(ui::ControllerDriver::pullUp(*list->table()));
    loadedList(2);
    EXPECT_EQ(sent(PartTravelListViewController::kMethod).at(1), (fnd::Value { { "beginIndex", "21" }, { "endIndex", "40" } }));
    EXPECT_EQ(rows(), 25);
    EXPECT_EQ(window(), std::make_pair(41, 60));

    list->BdhDtmIShZYWTJbd();
    loadedList(3);
    EXPECT_EQ(rows(), 25) << "the rows stay";
    EXPECT_EQ(window(), std::make_pair(41, 60)) << "the window waits for a page with jobs";
    EXPECT_TRUE(list->NoDataTips()->isHidden());

    // One load at a time: a pull while one runs sends nothing.
    delay = 0.5;
    // The second call comes before the event loop can deliver anything for the first. The total of
    // 4 is one load each for the opening, the pull, the empty page and this pair.
    list->BdhDtmIShZYWTJbd();
    list->BdhDtmIShZYWTJbd();
    loadedList(4);
    EXPECT_EQ(service.requestsFor(PartTravelListViewController::kMethod).size(), 4u);
}

TEST_F(TravelScreens, PullDownShowsOnlyTheFirstPageAndIgnoresTheOlderWindow)
{
    // With 45 jobs the third window, 41 to 60, still holds five. If its late reply were applied,
    // the row count or the window checked at the end would be off.
    count = 45;
    openList();
    list->BdhDtmIShZYWTJbd();
    loadedList(2);
    ASSERT_EQ(rows(), 40);

    // A next page is on its way when the pull-down starts again.
    delay = 0.4;
    list->BdhDtmIShZYWTJbd();
    // The request must have reached the service before the delay goes back to 0; the refresh that
    // follows is then answered without one.
    ASSERT_TRUE(waitFor(PartTravelListViewController::kMethod, 3));
    delay = 0;
    list->header()->beginRefreshing();
    EXPECT_EQ(rows(), 0) << "the old rows go at once";
    loadedList(4);
    // Longer than the 0.4 delay, so the older reply has had its chance to do harm before the
    // checks.
    testing_support::runUntilQuiet(0.6); // the older window's reply comes and goes
    EXPECT_EQ(sent(PartTravelListViewController::kMethod).back(), (fnd::Value { { "beginIndex", "1" }, { "endIndex", "20" } }));
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(window(), std::make_pair(21, 40));
    EXPECT_FALSE(list->header()->isRefreshing());
}

TEST_F(TravelScreens, TransportFailureAlertsAndKeepsRowsAndWindow)
{
    openList();
    // Set after the first page has loaded, so the failure hits the load of 21 to 40. The unchanged
    // window means that a retry asks for the same jobs.
    failNext = 1;
    list->BdhDtmIShZYWTJbd();
    loadedList(2);
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请检查网络连接！" });
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(window(), std::make_pair(21, 40));
    EXPECT_FALSE(list->HUD()->isShowing());
}

TEST_F(TravelScreens, ReusedRowShowsOneMarkerAndOnlyItsOwnTexts)
{
    auto cell = CareerTalkCell::create();
    cell->fill("旧", "旧时间", "旧地区", "旧学校");
    PartTravelListViewController::fillTravelCell(*cell, travelJob(1));
    // This job has no region, so the area label must be emptied and not keep the text of the fill
    // before. The time of day is cut from the date, but the space between them stays: "2026-12-01
    // ".
    PartTravelListViewController::fillTravelCell(*cell, { { "name", "稻城徒步" }, { "createTime", "2026-12-01 09:00:00" } });
    EXPECT_EQ(cell->titleLabel()->text(), "稻城徒步");
    EXPECT_EQ(cell->timeLabel()->text(), "2026-12-01 ");
    EXPECT_EQ(cell->areaLabel()->text(), "");
    EXPECT_EQ(cell->schoolLabel()->text(), "");
    EXPECT_EQ(cell->timeLabel()->frame().width(), 80);
    EXPECT_EQ(cell->areaLabel()->frame().x(), 120);
    EXPECT_EQ(cell->areaLabel()->frame().width(), 180);
    // The cell has been filled twice, so a fill that adds a marker without looking for the present
    // one would give 2.
    int markers = 0;
    for (const auto& subview : cell->contentView()->subviews())
        markers += subview->tag() == PartTravelListViewController::kLocationTag ? 1 : 0;
    EXPECT_EQ(markers, 1);
    auto marker = cell->contentView()->viewWithTag(PartTravelListViewController::kLocationTag);
    EXPECT_EQ(marker->frame(), (gfx::Rect { 105, cell->areaLabel()->frame().y() + 6, 12, 12 }));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(marker)->image().has_value()) << "the pin is drawn";

    // On the screen, scrolled so that rows are reused.
    count = 40;
    openList();
    list->BdhDtmIShZYWTJbd();
    loadedList(2);
    ui::ControllerDriver::scrollBy(*list->table(), { 0, 1200 });
    testing_support::runUntilIdle();
    for (const auto& visible : list->table()->visibleCells()) {
        int shown = 0;
        for (const auto& subview : visible->contentView()->subviews())
            shown += subview->tag() == PartTravelListViewController::kLocationTag ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
    ui::ControllerDriver::scrollBy(*list->table(), { 0, -1200 });
    testing_support::runUntilIdle();
    testing_support::keepPicture(ui::Screen::main().snapshot(), "travel-list.png");
}

TEST_F(TravelScreens, RowOpensTheDetailOfItsJobKeepingTheBottomBar)
{
    openList();
    // Rows count from 0, so row 2 is the third job, with id 9003.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*list->table(), { 0, 2 }));
    testing_support::runUntilIdle();
    auto opened = std::dynamic_pointer_cast<TravelDetailViewController>(navigation->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->travelJobID(), "9003");
    EXPECT_FALSE(opened->hidesBottomBarWhenPushed());
}

TEST_F(TravelScreens, NoReplyReachesAClosedList)
{
    delay = 0.4;
    // Pushed directly because openList would wait for the reply, and here the screen has to close
    // while that reply is still held back.
    list = push(PartTravelListViewController::create());
    ASSERT_TRUE(waitFor(PartTravelListViewController::kMethod, 1));
    std::weak_ptr<PartTravelListViewController> gone = list;
    navigation->popViewController(false);
    // The fixture's own reference must go as well, or the weak pointer could not expire. The wait
    // that follows is twice the reply's delay, so an expired pointer also shows that the running
    // request did not keep the screen alive.
    list.reset();
    testing_support::runUntilQuiet(0.8);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(alerts().empty());
}

// The detail.

TEST_F(TravelScreens, DetailLeavesOutEmptyRowsAndDisablesCallingWithoutAPhone)
{
    // Captions are compared in order. An empty field drops its whole row, an empty phone also
    // disables the call button, and an empty content hides its heading.
    const struct {
        fnd::Value changes;
        std::vector<std::string> captions;
        bool canCall;
        bool contentHeading;
    } cases[] = {
        { fnd::Value::object(), { "举办地区：", "举办地址：", "联系人：", "电话：", "邮箱：", "QQ：" }, true, true },
        { { { "email", "" }, { "qq", "" } }, { "举办地区：", "举办地址：", "联系人：", "电话：" }, true, true },
        { { { "phone", "" }, { "content", "" } }, { "举办地区：", "举办地址：", "联系人：", "邮箱：", "QQ：" }, false, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.changes.dump());
        {
            std::lock_guard lock(mutex);
            // The detail is rebuilt for each case because openDetail leaves its changes behind.
            // Otherwise the email and QQ emptied by the second case would still be missing in the
            // third, which expects both rows.
            detail = { { "id", "9001" },         { "name", "骑行" },   { "regionName", "青海省" }, { "address", "共和县" },
                       { "contractor", "马老师" }, { "phone", "123" },  { "email", "a@b.example" }, { "qq", "800123" },
                       { "content", "接待。" },     { "praise", "0" } };
        }
        showRoot(ui::ViewController::create());
        openDetail(row.changes);
        EXPECT_EQ(detailScreen->title(), "详情");
        EXPECT_EQ(detailScreen->infoCaptions(), row.captions);
        EXPECT_EQ(detailScreen->phoneBtn()->isEnabled(), row.canCall);
        EXPECT_EQ(detailScreen->contentHeader()->isHidden(), !row.contentHeading);
        EXPECT_EQ(detailScreen->tipLabel()->frame().y(), detailScreen->contentView()->frame().maxY());
        if (!row.contentHeading) {
            EXPECT_NEAR(detailScreen->contentView()->frame().height(), 60, 0.5) << "an empty area above the tip";
        }
    }
    EXPECT_EQ(sent(TravelDetailViewController::kDetailMethod).at(0), (fnd::Value { { "id", "9001" }, { "userId", "1001" } }));
}

TEST_F(TravelScreens, CallingAsksFirstAndOpensOnlyAPhoneNumber)
{
    // A space is escaped as %20, while digits, plus and minus pass unchanged. Other characters
    // such as # or a colon, and an empty text, give no address at all.
    const std::pair<const char*, std::optional<std::string>> addresses[] = {
        { "123", "telprompt://123" },
        { "138 0013", "telprompt://138%200013" },
        { "+86-10-1", "telprompt://+86-10-1" },
        { "12#3", std::nullopt },
        { "tel:1", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [phone, address] : addresses)
        EXPECT_EQ(TravelDetailViewController::phoneAddress(phone), address) << phone;

    openDetail({ { "phone", "138 0013" } });
    ui::Driver::tap(*detailScreen->phoneBtn());
    testing_support::runUntilIdle();
    ASSERT_EQ(alerts(), std::vector<std::string> { "提示 / 是否拨打138 0013" });
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty()) << "nothing before the confirmation";
    ui::Driver::pressAlertButton("拨打");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string> { "telprompt://138%200013" });

    showRoot(ui::ViewController::create());
    // "12#3" yields no address, so the tap must end before the question, with neither an alert nor
    // an opened URL.
    openDetail({ { "phone", "12#3" } });
    ui::Driver::tap(*detailScreen->phoneBtn());
    testing_support::runUntilIdle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(TravelScreens, PraiseCountsUpThenBackDown)
{
    openDetail();
    // A count of 0 from the service shows no number, whereas counting back down from 1 leaves "有用
    // 0".
    EXPECT_EQ(usefulTitle(), "有用");
    EXPECT_FALSE(detailScreen->helpBtn()->isSelected());

    tapUseful();
    EXPECT_EQ(sent("/ent/articlePraise").at(0), (fnd::Value { { "targetId", "9001" }, { "type", "3" }, { "userId", "1001" } }));
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 感谢您的赞美~" });
    EXPECT_EQ(usefulTitle(), "有用 1");
    // The title is held per control state, so the selected one has to be updated along with the
    // normal one.
    EXPECT_EQ(detailScreen->helpBtn()->titleForState(ui::ControlState::Selected), "有用 1");
    EXPECT_TRUE(detailScreen->helpBtn()->isSelected());
    ui::Driver::pressAlertButton("确定");

    tapUseful();
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 取消赞美成功~" });
    EXPECT_EQ(usefulTitle(), "有用 0");
    EXPECT_FALSE(detailScreen->helpBtn()->isSelected());
    ui::Driver::pressAlertButton("确定");

    // A refused or lost praise changes nothing and says nothing.
    for (Reply failure : { Reply::envelope(3001, "不行"), Reply::dropConnection() }) {
        {
            std::lock_guard lock(mutex);
            praiseReply = failure;
        }
        tapUseful();
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(usefulTitle(), "有用 0");
        EXPECT_TRUE(detailScreen->helpBtn()->isEnabled());
    }
}

TEST_F(TravelScreens, PraiseCountOfTheServiceShowsInTheTitle)
{
    // The count arrives as text and must come out as the number 3.
    openDetail({ { "praise", "3" } });
    EXPECT_EQ(usefulTitle(), "有用 3");
    EXPECT_EQ(detailScreen->usefulNum(), 3);
}

TEST_F(TravelScreens, FavouriteChangesOnlyAfterTheServiceAgreed)
{
    detailScreen = TravelDetailViewController::create();
    detailScreen->setTravelJobID("9001");
    // The detail held until the screen was looked at without it, however quick the push.
    auto held = std::make_shared<std::atomic<bool>>(true);
    // A scope guard, not an owner: its deleter frees no memory but sets the flag to false and
    // wakes the waiter. If the test ends early, the handler would otherwise stay blocked.
    // Releasing a second time at the normal end changes nothing.
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> releaseAtEnd(held.get(), [](std::atomic<bool>* h) {
        *h = false;
        h->notify_all();
    });
    // Takes the place of the detail handler from SetUp. It shares ownership of the flag, so the
    // flag lives as long as the handler may use it, and it waits before locking so that the mutex
    // stays free for others meanwhile.
    service.on(TravelDetailViewController::kDetailMethod, [this, held](const loopback::ReceivedRequest&) {
        held->wait(true);
        std::lock_guard lock(mutex);
        return Reply::withBody(Reply::kSuccessCode, "success", { { "data", detail }, { "isCollected", isCollected }, { "isPraise", 0 } });
    });
    push(detailScreen);
    EXPECT_FALSE(detailScreen->rightNavItem()->isEnabled()) << "nothing to keep before the job has loaded";
    *held = false;
    // The store has to precede the wake-up: wait(true) checks the value again and goes back to
    // sleep while it is still true.
    held->notify_all();
    testing_support::runUntil([&] { return detailScreen->helpBtn() != nullptr; });
    EXPECT_EQ(collectTitle(), "收藏");

    tapFavourite("/travel/collect");
    EXPECT_EQ(sent("/travel/collect").at(0), (fnd::Value { { "jobId", "9001" }, { "userId", "1001" } }));
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 收藏成功~" });
    EXPECT_EQ(collectTitle(), "已收藏");
    EXPECT_EQ(detailScreen->isCollect(), 1);
    ui::Driver::pressAlertButton("确定");

    // With the flag at 1, the same button now sends the cancel call.
    tapFavourite("/partTime/cancle");
    EXPECT_EQ(sent("/partTime/cancle").at(0), (fnd::Value { { "jobId", "9001" }, { "userId", "1001" }, { "jobType", "9" } }));
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 取消收藏成功~" });
    EXPECT_EQ(collectTitle(), "收藏");
    EXPECT_EQ(detailScreen->isCollect(), 0);
    ui::Driver::pressAlertButton("确定");

    // A failed add keeps title and flag, so the next tap adds again.
    {
        std::lock_guard lock(mutex);
        collectReply = Reply::envelope(3001, "不行");
    }
    tapFavourite("/travel/collect");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(collectTitle(), "收藏");
    EXPECT_EQ(detailScreen->isCollect(), 0);
    EXPECT_TRUE(detailScreen->rightNavItem()->isEnabled());
    // Had the failed add set the flag, this tap would have gone to the cancel path. The cancel
    // count staying at 1 confirms that it did not.
    tapFavourite("/travel/collect");
    EXPECT_EQ(service.requestsFor("/partTime/cancle").size(), 1u);
}

TEST_F(TravelScreens, SignedOutActionsPushTheSignInWithoutAnimation)
{
    // Drops the stored user before the screen opens, so even the detail request goes out with an
    // empty userId.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    openDetail();
    EXPECT_EQ(sent(TravelDetailViewController::kDetailMethod).at(0), (fnd::Value { { "id", "9001" }, { "userId", "" } }));
    const std::function<void()> actions[] = {
        [&] { detailScreen->rightNavItemClicked(); },
        [&] { ui::Driver::tap(*detailScreen->phoneBtn()); },
        [&] { ui::Driver::tap(*detailScreen->helpBtn()); },
    };
    for (const auto& action : actions) {
        action();
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
        ASSERT_NE(signIn, nullptr);
        // The detail view has already left the hierarchy right after the action, with no event
        // loop run in between; an animated push would still be under way.
        EXPECT_EQ(detailScreen->view()->superview(), nullptr) << "the push finished at once";
        EXPECT_TRUE(signIn->hidesBottomBarWhenPushed());
        // Brings the detail back to the top without animation, so that the next action starts from
        // the same place.
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_TRUE(service.requestsFor("/travel/collect").empty());
    EXPECT_TRUE(service.requestsFor("/ent/articlePraise").empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TravelScreens, DetailTransportFailureAlerts)
{
    failNext = 1;
    // openDetail cannot be used here, since it waits for the useful button, which does not appear
    // when the detail fails to load.
    detailScreen = push(TravelDetailViewController::create());
    ASSERT_TRUE(waitFor(TravelDetailViewController::kDetailMethod, 1));
    ASSERT_TRUE(testing_support::runUntil([] { return !ui::Application::shared().alerts().empty(); }));
    // The alert and the end of the progress display need not come in the same step, so the second
    // has its own wait.
    testing_support::runUntil([&] { return !detailScreen->HUD()->isShowing(); });
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请检查网络连接！" });
    EXPECT_FALSE(detailScreen->HUD()->isShowing());
    EXPECT_EQ(detailScreen->helpBtn(), nullptr);
    EXPECT_FALSE(detailScreen->rightNavItem()->isEnabled());
}

TEST_F(TravelScreens, DetailPicture)
{
    // Must be set before the screen opens, because the handler reads it when the detail is
    // requested. The title then starts as "已收藏" without a tap.
    isCollected = 1;
    openDetail({ { "content", "1. 协助营地接待与物资发放；\n2. 在补给站为骑行者提供饮水。" }, { "praise", "3" } });
    EXPECT_EQ(collectTitle(), "已收藏");
    EXPECT_TRUE(showsText("青海湖骑行志愿者"));
    EXPECT_TRUE(showsText(TravelDetailViewController::kTipText));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "travel-detail.png");
}

} // namespace
