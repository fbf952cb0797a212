/*
 * Drives the job search screen against a loopback service and checks both the requests it sends
 * and what it then shows. The fixture starts the service, writes a client package that points at
 * it and registers default replies; a test then replaces replies, opens the screen and acts on it
 * through the simulated driver or by calling its methods directly. Waiting is mostly done by
 * counting the searches the service has recorded since the test began, so a reply has to be
 * registered before the action that asks for it. The located city, the signed-in user, the keyword
 * history and the page-view log are shared through the user defaults, which tests write and read
 * directly.
 */
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SendResumeVC.h"
#include "model/JobDetails.h"
#include "model/SearchJob.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "search/EntJobViewCell.h"
#include "search/EntPicSearchViewController.h"
#include "search/HotSearchCell.h"
#include "search/JobFunctionPicker.h"
#include "search/MainTableCellNoJobImage.h"
#include "search/SearchFilterBar.h"
#include "store/DBUtils.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "tools/loopback/Reply.h"
#include "views/MainCell.h"
#include "views/UserInfoCell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using loopback::Reply;

namespace {

// Builds one hit as the service would send it, with numbers as strings. The screen sorts hits by
// isTop, so callers must say whether it is "1", "0" or absent.
fnd::Value hit(const std::string& id, const fnd::Value& isTop, const fnd::Value& extra = fnd::Value::object())
{
    fnd::Value job = { { "jobId", id }, { "jobName", "职位" + id }, { "entName", "某公司" }, { "address", "西城区" },
                       { "updateTime", "2026-12-12" }, { "minSalary", "2000" }, { "maxSalary", "3000" },
                       { "entId", "51200" }, { "type", "2" }, { "isapplied", "0" } };
    // A null isTop leaves the key out instead of storing a null, which lets a test present a hit
    // that has no isTop at all.
    if (!isTop.is_null())
        job["isTop"] = isTop;
    // Merged last, so a key in extra replaces the default of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        job[it.key()] = it.value();
    return job;
}

// Wraps hits in the reply body of a search. The total is the number of hits on this one page, so a
// test that needs another figure overwrites it afterwards; no hits give a total of 0 and an empty
// array, not a missing list.
fnd::Value searchScreenPage(std::initializer_list<fnd::Value> jobs)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& job : jobs)
        list.push_back(job);
    return { { "total", static_cast<int>(jobs.size()) }, { "jobList", list } };
}

// Makes count interest jobs with the ids I0, I1 and so on. They arrive through their own request,
// apart from the search hits.
fnd::Value interest(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "id", "I" + std::to_string(i) }, { "name", "兴趣" + std::to_string(i) }, { "entName", "某公司" },
                         { "minSalary", "0" }, { "maxSalary", "0" }, { "isapplied", "0" } });
    return { { "jobList", list } };
}

// Holds the service and the screen under test, with helpers that either read what was sent or ask
// the screen what it would display.
class SearchScreen : public ScreenFixture {
protected:
    // The order matters: the base fixture comes first, and the service runs before its address is
    // written into the package that the screen reads.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its service.
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        for (const char* list : { "CityCode", "IndustryCode", "WorkNature", "EntTypeCode", "UpdateTime" })
            fnd::FileManager::defaultManager().copyItem(resources / (std::string(list) + ".plist"),
                                                        testing_support::packageDir() / (std::string(list) + ".plist"));
        copySearchPictures();
        // The nationwide entry is the neutral starting point: with it the screen sends an empty
        // cityCode. A test about a particular city calls locate again before it creates the
        // screen.
        locate("9000000000", "全国");
        // These two paths get a plain success so that requests to them are answered; no test here
        // looks at them.
        for (const char* quiet : { "/logs/adds", "/behavior/record" })
            service.on(quiet, Reply::success());
        // Six are offered although the screen keeps four, so the cap shows in the test of the
        // empty first page.
        service.on("/newresume/interestJobs", Reply::success(interest(6)));
        service.on("/job/hotSearchKeyList", Reply::success(hotKeywords({ "会计", "软件工程师" })));
        // By default a search finds nothing. A test that needs hits registers another reply for
        // the same path before opening the screen.
        answer([](long long) { return searchScreenPage({}); });
    }

    // Gives the keywords in the order they are listed; an empty list still yields the
    // hotsearchkeys array.
    static fnd::Value hotKeywords(std::initializer_list<const char*> keys)
    {
        fnd::Value list = fnd::Value::array();
        for (const char* key : keys)
            list.push_back({ { "hotSearchKey", key } });
        return { { "hotsearchkeys", list } };
    }

    // Returns the parameters in the order the service recorded the requests. A request without a
    // parameter becomes a null value instead of being skipped, so the size still equals the number
    // of requests.
    std::vector<fnd::Value> sentTo(const char* path) const
    {
        std::vector<fnd::Value> sent;
        for (const auto& request : service.requestsFor(path))
            sent.push_back(request.parameter.value_or(fnd::Value()));
        return sent;
    }

    // Runs `act` and waits for the one search it sends.
    void searchOnce(const std::function<void()>& act)
    {
        // Taken before the action, because the service's record includes the searches from opening
        // the screen and from earlier steps. With 2 already sent, the wait is for a total of 3.
        const auto before = searches().size();
        act();
        awaitSearches(before + 1);
    }

    // The packaged job-function table on the shared database handle, as start-up leaves it.
    static void openFunctions()
    {
        // The files must be in the package before the handle is pointed at them. The handle is
        // shared by the whole process, so it is closed first in case it still has another database
        // open.
        auto& files = fnd::FileManager::defaultManager();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        // A fatal assertion in a helper returns from the helper but not from the test, so the
        // caller checks for itself that the picker has sections.
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, testing_support::packageDir() / "job.db"));
        ASSERT_TRUE(files.copyItem(resources / "functions.sql", testing_support::packageDir() / "functions.sql"));
        auto& database = DBUtils::sharedDBUtils();
        database.closeDB();
        database.setupDB("job.db");
        database.createTableFunctions();
        database.openDB();
    }

    // For effects that no count of searches reveals, such as animations or a late reply that ought
    // to change nothing. Pass a longer time when a delayed reply must have had its chance to
    // arrive.
    static void settle(double seconds = 0.3)
    {
        testing_support::runUntilQuiet(seconds);
    }

    // Returns null when nothing is stored, which tests tell apart from a stored empty array. The
    // signed-out history is under jobHistory; user 10001 has jobHistory_10001.
    static fnd::Value history(const std::string& key = "jobHistory")
    {
        return fnd::UserDefaults::standard().objectForKey(key).value_or(fnd::Value());
    }

    // Asks the screen as the table's data source for each row, so the texts do not depend on which
    // cells the table has laid out.
    std::vector<std::string> resultTexts(int section)
    {
        std::vector<std::string> texts;
        auto& table = *search->resultTable();
        for (int row = 0; row < search->tableViewNumberOfRowsInSection(table, section); ++row) {
            auto cell = search->tableViewCellForRowAtIndexPath(table, { section, row });
            std::string text;
            // Suggestion rows carry two labels, found by the tags 1 and 2 and joined as in
            // "软件测试|约12结果". In the keyword view a history row has its name in the plain text
            // label.
            if (search->isSearch()) {
                text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(1))->text() + "|"
                    + std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(2))->text();
            } else {
                text = cell->textLabel()->text();
            }
            texts.push_back(text);
        }
        return texts;
    }

    // The fixture lets go of the screen before the base class tears down, so that its own
    // reference does not keep the screen alive through that.
    void TearDown() override
    {
        search.reset();
        DBUtils::sharedDBUtils().closeDB();
        ScreenFixture::TearDown();
    }

    // Stores the city under the key the screen takes its located city from. Call it before
    // creating the screen that should see it.
    static void locate(const char* code, const char* name)
    {
        fnd::UserDefaults::standard().setObject("LOCATION_CITY_KEY", { { "cityCode", code }, { "cityName", name } });
    }

    // The search replies with the searchScreenPage that `pages` gives for the window's beginning.
    void answer(std::function<fnd::Value(long long)> pages)
    {
        // The handler runs long after this method has returned, so it keeps its own copy of pages.
        service.on("/job/search", [pages](const loopback::ReceivedRequest& request) {
            // The index travels as a string, such as "20", and is converted here; a request
            // without a parameter counts as the first window.
            const auto begin = request.parameter ? fnd::intValue((*request.parameter)["beginIndex"]) : 0;
            return Reply::success(pages(begin));
        });
    }

    // The searches so far, oldest first, counted from the start of the test. Opening a second
    // screen does not reset them.
    std::vector<fnd::Value> searches() const
    {
        std::vector<fnd::Value> sent;
        for (const auto& request : service.requestsFor("/job/search"))
            sent.push_back(request.parameter.value_or(fnd::Value()));
        return sent;
    }

    // Waits until the service has answered `count` searches in all and the screen took the reply.
    void awaitSearches(std::size_t count)
    {
        // The count is a total and more searches than asked for also satisfy it, so a test that
        // needs an exact number checks the size itself. The service records a request before the
        // screen has handled the reply, hence the further run below.
        ASSERT_TRUE(testing_support::runUntil([&] { return searches().size() >= count; }, 10));
        testing_support::runUntilQuiet(0.3);
    }

    // Shows the given screen, or a new one with an empty keyword. Anything that must affect the
    // first search has to be set on the screen beforehand, because pushing it sends that search.
    std::shared_ptr<EntPicSearchViewController> open(std::shared_ptr<EntPicSearchViewController> screen = nullptr)
    {
        search = screen ? screen : EntPicSearchViewController::initWithKeyWord("");
        push(search);
        // Met at once when an earlier screen in the same test has already searched; the wait for
        // the overlay to disappear then covers this screen's own reply.
        awaitSearches(1);
        // A loaded machine can take longer than the settling time above to apply the reply.
        EXPECT_TRUE(testing_support::runUntil([&] { return !search->HUD()->isShowing(); }, 10));
        return search;
    }

    // Asks the table for its row count, so this also shows whether the table was reloaded after
    // the screen's lists changed.
    int rows(int section) { return search->table()->numberOfRowsInSection(section); }

    // Reduces each logged entry to its code, the text before the first bar. An entry without a bar
    // is kept whole, and a missing log gives an empty list.
    static std::vector<std::string> pageViews()
    {
        std::vector<std::string> codes;
        const auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        if (held.is_array())
            for (const auto& item : held) {
                const auto text = item.get<std::string>();
                codes.push_back(text.substr(0, text.find('|')));
            }
        return codes;
    }

    // Reports the most recent alert. No alert is nullopt, which stays distinct from an alert with
    // an empty message.
    std::optional<std::string> alertMessage() const
    {
        const auto alerts = ui::Application::shared().alerts();
        if (alerts.empty())
            return std::nullopt;
        return alerts.back()->message();
    }

    // Declared before the screen, so it is destroyed after it: members go in reverse order, and
    // the service is still there while the base fixture tears down.
    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<EntPicSearchViewController> search;
};

// Opening the screen is enough to send both requests. Signed out and located nationwide, the user
// and region are empty strings rather than absent keys.
TEST_F(SearchScreen, TheFirstSearchAsksForInterestJobsAndSendsExactlyItsElevenKeys)
{
    open();
    const auto interests = service.requestsFor("/newresume/interestJobs");
    ASSERT_EQ(interests.size(), 1u);
    EXPECT_EQ(*interests[0].parameter, (fnd::Value { { "userId", "" }, { "regionCode", "" } }));
    // The objects are compared whole, so an extra key fails as surely as a missing one. Each value
    // is a string, including the window from "0" to "20", and "5" is the workMode sent while no
    // filter is set.
    const fnd::Value expected = { { "userId", "" },     { "keyWord", "" },      { "jobNames", "" },
                                  { "cityCode", "" },   { "workMode", "5" },    { "salary", "" },
                                  { "updateTime", "" }, { "sortSpecificRole", "5" }, { "competency", "" },
                                  { "beginIndex", "0" }, { "endIndex", "20" } };
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0], expected);
}

// A hit goes to section 0 when isTop is "1" or missing and to section 1 when it is "0". So A and C
// are recommended and B is an ordinary result.
TEST_F(SearchScreen, HitsSplitByIsTopAndTheGapShowsOnlyUnderRecommendedRows)
{
    answer([](long long begin) {
        if (begin > 0)
            return searchScreenPage({});
        return searchScreenPage({ hit("A", "1"), hit("B", "0"), hit("C", nullptr) });
    });
    open();
    ASSERT_EQ(search->recommendResultList().size(), 2u);
    EXPECT_EQ(search->recommendResultList()[1]->jobId(), "C") << "a hit without isTop is recommended";
    ASSERT_EQ(search->jobArray().size(), 1u);
    EXPECT_EQ(rows(0), 2);
    EXPECT_EQ(rows(1), 1);
    auto& table = *search->table();
    // The two sections differ in row height, and the header of section 1 serves as the gap of 10
    // between them.
    EXPECT_DOUBLE_EQ(search->tableViewHeightForRowAtIndexPath(table, { 0, 0 }), 60);
    EXPECT_DOUBLE_EQ(search->tableViewHeightForRowAtIndexPath(table, { 1, 0 }), 75);
    EXPECT_DOUBLE_EQ(search->tableViewHeightForHeaderInSection(table, 1), 10);
    auto recommended = std::dynamic_pointer_cast<MainCell>(search->tableViewCellForRowAtIndexPath(table, { 0, 0 }));
    ASSERT_TRUE(recommended);
    EXPECT_EQ(recommended->jobNameLab()->text(), "职位A");
    EXPECT_EQ(recommended->salaryLab()->text(), "2000-3000元/月");
    EXPECT_DOUBLE_EQ(recommended->salaryLab()->frame().origin.y, 33);
    EXPECT_FALSE(search->sendResume()->isHidden());
    EXPECT_FALSE(search->footer()->isHidden());
    // The first page brought hits, so the window has already moved on: 0 plus 20 is where the next
    // page begins.
    EXPECT_EQ(search->beginIndex(), 20);

    // A search from the first window replaces both lists. D alone leaves section 0 without rows,
    // and the gap above section 1 closes to 0.
    answer([](long long) { return searchScreenPage({ hit("D", "0") }); });
    search->searchFromFirstWindow();
    awaitSearches(2);
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(rows(1), 1);
    EXPECT_DOUBLE_EQ(search->tableViewHeightForHeaderInSection(table, 1), 0);
}

// Without hits, section 0 holds a single placeholder row and section 1 turns into the list of
// interest jobs with a titled header. The batch button and the footer are hidden, since there is
// nothing to apply for or to continue.
TEST_F(SearchScreen, AnEmptyFirstPageShowsThePlaceholderAndFourInterestJobs)
{
    open();
    // The interest jobs come from a request of their own, so the finished search says nothing
    // about their arrival.
    ASSERT_TRUE(testing_support::runUntil([&] { return search->interestResultList().size() == 4; }, 5));
    EXPECT_EQ(rows(0), 1);
    auto& table = *search->table();
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTableCellNoJobImage>(search->tableViewCellForRowAtIndexPath(table, { 0, 0 })));
    EXPECT_DOUBLE_EQ(search->tableViewHeightForRowAtIndexPath(table, { 0, 0 }), 220);
    EXPECT_EQ(rows(1), 4);
    EXPECT_DOUBLE_EQ(search->tableViewHeightForHeaderInSection(table, 1), 30);
    auto header = search->tableViewViewForHeaderInSection(table, 1);
    ASSERT_TRUE(header);
    EXPECT_TRUE(ui::ViewQuery::findByText(*header, "可能感兴趣的职位"));
    EXPECT_TRUE(search->sendResume()->isHidden());
    EXPECT_TRUE(search->footer()->isHidden());
    search->footer()->beginRefreshing();
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(searches().size(), 1u) << "a hidden footer asks for no searchScreenPage";
    // An empty page does not move the window, which stays at 0 to 20.
    EXPECT_EQ(search->beginIndex(), 0);
    EXPECT_EQ(search->endIndex(), 20);
    EXPECT_EQ(search->recommendList().size(), 4u);
}

// Traces three requests. The first page has a hit and moves the window to 20 to 40; the second is
// empty and leaves it there; the third therefore asks from 20 again. Advancing after an empty page
// would skip results that appear later.
TEST_F(SearchScreen, TheWindowAdvancesOnlyPastAPageThatBroughtHits)
{
    answer([](long long begin) { return begin == 0 ? searchScreenPage({ hit("A", "0") }) : searchScreenPage({}); });
    open();
    EXPECT_EQ(search->beginIndex(), 20);
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);
    search->BdhDtmIShZYWTJbd();
    awaitSearches(3);
    const auto sent = searches();
    EXPECT_EQ(sent[1]["beginIndex"], "20");
    EXPECT_EQ(sent[1]["endIndex"], "40");
    EXPECT_EQ(sent[2]["beginIndex"], "20") << "a pull after an empty searchScreenPage asks the same window again";
    EXPECT_EQ(search->jobArray().size(), 1u);
    EXPECT_FALSE(search->footer()->isHidden()) << "the footer stays while results exist";
    EXPECT_EQ(rows(0), 0) << "no placeholder while results exist";
}

// Covers both ways a further page can fail: a refusal shows the service's own message, while a
// lost connection shows a fixed network message. In either case the loaded hit stays.
TEST_F(SearchScreen, FailuresAlertAndLeaveTheListsAsTheyWere)
{
    answer([](long long begin) { return begin == 0 ? searchScreenPage({ hit("A", "0") }) : searchScreenPage({}); });
    open();
    service.on("/job/search", Reply::envelope(3001, "关键词过长"));
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);
    EXPECT_EQ(alertMessage(), "关键词过长");
    EXPECT_EQ(search->jobArray().size(), 1u);
    // The first alert has to go before the second failure; otherwise the wait for an alert below
    // would be satisfied by the old one.
    ui::Driver::pressAlertButton("确定");

    service.on("/job/search", Reply::dropConnection());
    search->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(testing_support::runUntil([&] { return alertMessage().has_value(); }, 10));
    EXPECT_EQ(alertMessage(), "请检查网络连接！");
    EXPECT_EQ(search->jobArray().size(), 1u);
    // The window still points at the page that failed, so another pull can ask for it again.
    EXPECT_EQ(search->beginIndex(), 20);
    EXPECT_FALSE(search->footer()->isHidden());
    EXPECT_TRUE(testing_support::runUntil([&] { return !search->HUD()->isShowing(); }, 3)) << "the overlay is hidden";
}

// The opening search has an empty keyword and is answered after half a second, whereas the keyword
// search is answered at once. The replies therefore arrive in the reverse order of the requests.
TEST_F(SearchScreen, ANewSearchMakesThePendingReplyCountForNothing)
{
    answer([](long long) { return searchScreenPage({ hit("OLD", "0") }); });
    service.on("/job/search", [](const loopback::ReceivedRequest& request) {
        const bool old = request.parameter && (*request.parameter)["keyWord"] == "";
        return Reply::success(searchScreenPage({ hit(old ? "OLD" : "NEW", "0") })).after(old ? 0.5 : 0);
    });
    // The screen is pushed directly because open would wait for the slow first reply, and the
    // second search has to start while that one is pending.
    search = EntPicSearchViewController::initWithKeyWord("");
    push(search);
    search->didSelectBtnHot("会计");
    awaitSearches(2);
    // One second outlasts the half-second delay, so the old reply has had time to arrive and would
    // have replaced the newer hit if it still counted.
    testing_support::runUntilQuiet(1);
    ASSERT_EQ(search->jobArray().size(), 1u);
    EXPECT_EQ(search->jobArray()[0]->jobId(), "NEW");
}

// Checks the lifetime of a closed screen: a pending request must neither keep it alive nor raise
// an alert after it has gone.
TEST_F(SearchScreen, AReplyAfterTheScreenClosedNeverReachesIt)
{
    service.on("/job/search", Reply::success(searchScreenPage({ hit("A", "0") })).after(0.3));
    std::weak_ptr<EntPicSearchViewController> gone;
    {
        // A local variable instead of the fixture's member, which would hold a reference of its
        // own and keep the weak pointer from expiring.
        auto screen = EntPicSearchViewController::initWithKeyWord("");
        push(screen);
        gone = screen;
        navigation->popViewController(false);
    }
    testing_support::runUntilQuiet(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
}

// Each case prepares a screen, optionally uses its filters, then sends one more search and
// compares the request, the city button and the logged page views.
TEST_F(SearchScreen, FilterValuesFollowWhatTheButtonsShow)
{
    using Setup = std::function<void(EntPicSearchViewController&)>;
    // Hides the fixture's method of the same name within this test, and as a local value it can be
    // captured by choose.
    auto settle = [] { testing_support::runUntilQuiet(0.4); };
    // Opens a filter and picks one row at each level in turn. The level is read again for each
    // pick because a pick can open the next one: the path 1, 0 on filter 0 enters 北京 and then
    // takes the whole city.
    auto choose = [settle](int filter, std::vector<int> path) -> Setup {
        return [=](EntPicSearchViewController& screen) {
            auto& bar = *screen.filterBar();
            bar.searchBtnClick(filter);
            settle();
            for (int row : path) {
                bar.pushTreeView()->selectedAtLevelIndexPathAnimated(bar.pushTreeView()->level(), { 0, row }, false);
                settle();
            }
        };
    };
    // Closes the filter through its cover. After only the first level of a city was picked, the
    // earlier city must remain in force.
    auto coverTap = [](EntPicSearchViewController& screen) { screen.filterBar()->bgTappedAction(); };
    auto both = [](Setup first, Setup second) -> Setup {
        return [=](EntPicSearchViewController& screen) { first(screen); second(screen); };
    };
    // The three flags are internship, part-time and both, in that order. Alone, the first gives
    // workMode "3" and the third gives "4".
    auto preset = [](int internShip, int partTime, int both) {
        return [=](EntPicSearchViewController& screen) {
            screen.setIsInternShip(internShip);
            screen.setIsParttime(partTime);
            screen.setIsParttimeAndInterShip(both);
        };
    };
    // Stands for a search for jobs like a given one. The rest condition by itself ignores the
    // located city, so the expected city comes from the job: its region 2005000000 is sent as
    // 2000000000.
    auto similar = [](EntPicSearchViewController& screen) {
        auto job = JobDetails::create();
        job->setRegionCode("2005000000");
        screen.setJobNames("会计");
        screen.setIsRestCondition(true);
        screen.setJobDetail(job);
    };
    auto rest = [](EntPicSearchViewController& screen) { screen.setIsRestCondition(true); };
    // A null presets or act means that step is skipped. The expected views are those logged by the
    // final search: 34 goes with internship, 35 with part-time, and both are logged when both are
    // preset.
    const struct Case {
        const char* name;
        const char* located;
        Setup presets;
        Setup act;
        std::vector<std::string> values; // cityCode, workMode, salary, updateTime
        std::string region;
        std::vector<std::string> views;
    } cases[] = {
        { "defaults", "全国", nullptr, nullptr, { "", "5", "", "" }, "全国", {} },
        { "both preset", "全国", preset(0, 0, 1), nullptr, { "", "4", "", "" }, "全国", { "34", "35" } },
        { "both preset, 不限 chosen", "全国", preset(0, 0, 1), choose(2, { 4 }), { "", "4", "", "" }, "全国", {} },
        { "part-time chosen", "全国", nullptr, choose(2, { 1 }), { "", "2", "", "" }, "全国", { "35" } },
        { "internship preset", "全国", preset(1, 0, 0), nullptr, { "", "3", "", "" }, "全国", { "34" } },
        { "salary and time", "全国", nullptr, both(choose(3, { 2 }), choose(4, { 1 })), { "", "5", "2", "1" }, "全国", {} },
        { "不限 chosen", "全国", nullptr, choose(3, { 0 }), { "", "5", "", "" }, "全国", {} },
        { "city row 0", "全国", nullptr, choose(0, { 0 }), { "", "5", "", "" }, "全国", {} },
        { "北京 whole", "全国", nullptr, choose(0, { 1, 0 }), { "2000000000", "5", "", "" }, "北京市", {} },
        { "北京 opened, cover tapped", "全国", nullptr, both(choose(0, { 1 }), coverTap), { "", "5", "", "" }, "全国", {} },
        { "located city", "北京市", nullptr, nullptr, { "2000000000", "5", "", "" }, "北京市", {} },
        { "located city, rest", "北京市", rest, nullptr, { "", "5", "", "" }, "全国", {} },
        { "similar job", "北京市", similar, nullptr, { "2000000000", "5", "", "" }, "北京市", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses and not the text.
        locate(std::string(c.located) == "全国" ? "9000000000" : "2000000000", c.located);
        // A fresh root takes the previous case's screen out of the navigation, so it cannot react
        // to this one.
        showRoot(ui::ViewController::create());
        auto screen = EntPicSearchViewController::initWithKeyWord("");
        // Presets go in before the screen is pushed so that its first search already sees them;
        // filter actions follow once the screen is showing.
        if (c.presets)
            c.presets(*screen);
        open(screen);
        if (c.act)
            c.act(*search);
        settle();
        // Opening the screen and using its filters may log views too. Clearing the log here leaves
        // those of the next search alone.
        fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
        // Counted after the filters have settled, since choosing a row can send a search by
        // itself.
        const auto before = searches().size();
        search->searchFromFirstWindow();
        awaitSearches(before + 1);
        const auto sent = searches().back();
        EXPECT_EQ(sent["cityCode"], c.values[0]);
        EXPECT_EQ(sent["workMode"], c.values[1]);
        EXPECT_EQ(sent["salary"], c.values[2]);
        EXPECT_EQ(sent["updateTime"], c.values[3]);
        EXPECT_EQ(search->filterBar()->buttonText(0), c.region);
        EXPECT_EQ(pageViews(), c.views);
    }
}

// Cancel has two meanings. With pushFlag 1 the screen was opened just to type, so cancelling
// leaves it; otherwise cancelling ends the editing and keeps the screen.
TEST_F(SearchScreen, CancelLeavesAScreenOpenedForTypingElseRestoresTheLastKeyword)
{
    auto typing = EntPicSearchViewController::initWithKeyWord("");
    typing->setPushFlag(1);
    open(typing);
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    EXPECT_FALSE(search->resultTable()->isHidden());
    EXPECT_FALSE(search->cancelBtn()->isHidden());
    ui::Driver::tap(*search->cancelBtn());
    testing_support::runUntilQuiet(0.5);
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front()) << "popped";

    // The second half needs its own root, since the first screen has already been popped.
    showRoot(ui::ViewController::create());
    open(EntPicSearchViewController::initWithKeyWord("会计"));
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("助理");
    // The field starts at 10 while it is being edited and returns to 40 after cancelling.
    EXPECT_DOUBLE_EQ(search->searchBar()->frame().origin.x, 10);
    ui::Driver::tap(*search->cancelBtn());
    // The typed 助理 was not searched, so the field goes back to the keyword the screen was opened
    // with.
    EXPECT_EQ(search->searchBar()->text(), "会计");
    EXPECT_FALSE(search->searchBar()->isFirstResponder());
    EXPECT_TRUE(search->resultTable()->isHidden());
    EXPECT_TRUE(search->cancelBtn()->isHidden());
    EXPECT_DOUBLE_EQ(search->searchBar()->frame().origin.x, 40);
    EXPECT_EQ(navigation->topViewController(), search);
}

// Follows a typed keyword from the return key to the request, which starts again at the first
// window and closes the suggestion table.
TEST_F(SearchScreen, TheSearchKeyLogsItsPageViewsAndSearchesTheTypedKeyword)
{
    open();
    // Removes what opening the screen logged, so that the first entries belong to the search key.
    fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("实习");
    ui::Driver::pressReturn();
    awaitSearches(2);
    EXPECT_EQ(searches().back()["keyWord"], "实习");
    EXPECT_EQ(searches().back()["beginIndex"], "0");
    const auto views = pageViews();
    // The first two codes and their order are fixed; further entries may follow them, so the size
    // has a lower bound and no exact value.
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ(views[0], "11");
    EXPECT_EQ(views[1], "31");
    EXPECT_EQ(search->userSearchKey(), "实习");
    EXPECT_EQ(search->pushFlag(), 0);
    EXPECT_TRUE(search->resultTable()->isHidden());
}

// The batch takes hits from both loaded pages, but requires a user. Signed out, the same tap leads
// to the sign-in screen with the search screen as its delegate.
TEST_F(SearchScreen, BatchApplyingNeedsASignInAndTakesEveryLoadedResult)
{
    answer([](long long begin) {
        if (begin == 0)
            return searchScreenPage({ hit("R1", "1"), hit("O1", "0") });
        if (begin == 20)
            return searchScreenPage({ hit("O2", "0"), hit("R2", "1") });
        return searchScreenPage({});
    });
    open();
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);

    ui::Driver::tap(*search->sendResume());
    testing_support::runUntilQuiet(0.5);
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_TRUE(login) << "signed out, the batch opens the sign-in screen";
    EXPECT_EQ(login->delegate(), search);
    navigation->popViewController(false);
    testing_support::runUntilQuiet(0.3);

    // Signing in is imitated by writing the user record directly, so the next tap finds a user id
    // without the sign-in screen having done anything.
    Common::setObjectToUserDefaultsWithKey(fnd::Value { { "userId", "42" }, { "skin", "1" } }, "UserData");
    ui::Driver::tap(*search->sendResume());
    testing_support::runUntilQuiet(0.5);
    auto batch = std::dynamic_pointer_cast<SendResumeVC>(navigation->topViewController());
    ASSERT_TRUE(batch);
    std::vector<std::string> ids;
    for (const auto& job : batch->jobList())
        ids.push_back(fnd::stringValue(job->jobId()));
    // Recommended hits come first and ordinary ones after them, each group in the order it was
    // loaded. The hits arrived as R1, O1, O2, R2, so the batch does not follow the order of
    // arrival.
    EXPECT_EQ(ids, (std::vector<std::string> { "R1", "R2", "O1", "O2" }));
}

// Opens a posting from section 1 and goes back. The id and the type reach the posting, the type as
// the number 2 although the hit carries the string "2".
TEST_F(SearchScreen, ComingBackFromAPostingRerunsTheSameSearchFromTheFirstWindow)
{
    answer([](long long) { return searchScreenPage({ hit("A", "0") }); });
    auto screen = EntPicSearchViewController::initWithKeyWord("会计");
    screen->setJobNames("财务");
    open(screen);
    search->tableViewDidSelectRowAtIndexPath(*search->table(), { 1, 0 });
    testing_support::runUntilQuiet(0.5);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "A");
    EXPECT_EQ(posting->typeID(), 2);

    // Counted while the posting is on top, so the search that follows can be put down to the
    // return.
    const auto before = searches().size();
    navigation->popViewController(false);
    awaitSearches(before + 1);
    const auto rerun = searches().back();
    // Compared with the opening search rather than with a fixed text, because the point is that
    // the rerun repeats it.
    EXPECT_EQ(rerun["keyWord"], searches().front()["keyWord"]);
    EXPECT_EQ(rerun["jobNames"], "财务");
    EXPECT_EQ(rerun["beginIndex"], "0");
    EXPECT_EQ(rerun["endIndex"], "20");
}

// Walks through the history rules in one test: recording, order, limit, repeats, later pages,
// searches without results and separate users. The steps build on each other, so the stored lists
// carry over from one to the next.
TEST_F(SearchScreen, HistoryRecordsOnceASearchBringsResultsAndKeepsThreePerUser)
{
    answer([](long long begin) {
        return begin < 40 ? searchScreenPage({ hit("A", "0") }) : searchScreenPage({});
    });
    service.on("/job/search", [](const loopback::ReceivedRequest& request) {
        const auto keyword = (*request.parameter)["keyWord"].get<std::string>();
        const auto begin = fnd::intValue((*request.parameter)["beginIndex"]);
        if (keyword == "无结果" || begin >= 40)
            return Reply::success(searchScreenPage({}));
        fnd::Value reply = searchScreenPage({ hit("A", "0") });
        // The total is the byte length of the keyword, which gives each entry a count to
        // recognise: a two-character Chinese word takes 6 bytes in UTF-8, hence "税务:6".
        reply["total"] = keyword.size();
        return Reply::success(reply);
    });
    open();
    EXPECT_TRUE(history().is_null()) << "the empty keyword records nothing";
    // Flattens entries to name and count. An entry without a count ends in a bare colon, as in
    // "出纳:".
    auto names = [](const fnd::Value& list) {
        std::vector<std::string> out;
        for (const auto& entry : list) {
            // An entry may lack its count: a missing key must not be read through operator[].
            const auto* count = fnd::member(entry, "count");
            out.push_back(entry["name"].get<std::string>() + ":" + (count ? fnd::stringValue(*count) : std::string()));
        }
        return out;
    };
    // Four keywords against a limit of three, newest first: 税务, 审计 and 出纳 remain, and 会计 drops
    // out.
    for (const char* keyword : { "会计", "出纳", "审计", "税务" }) {
        searchOnce([&] { search->didSelectBtnHot(keyword); });
    }
    EXPECT_EQ(names(history()), (std::vector<std::string> { "税务:6", "审计:6", "出纳:6" })) << "the oldest is dropped";

    service.on("/job/search", [](const loopback::ReceivedRequest& request) {
        const auto begin = fnd::intValue((*request.parameter)["beginIndex"]);
        fnd::Value reply = begin >= 40 ? searchScreenPage({}) : searchScreenPage({ hit("B", "0") });
        reply["total"] = 99;
        return Reply::success(reply);
    });
    // A keyword already in the list is not added twice. It moves to the front and takes the new
    // total of 99.
    searchOnce([&] { search->didSelectBtnHot("审计"); });
    EXPECT_EQ(names(history()), (std::vector<std::string> { "审计:99", "税务:6", "出纳:6" })) << "moved, count updated";
    // Later pages of the same search record nothing, even with another text in the field.
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), "jobHistory");
    // After the search for 审计 the window begins at 20. This pull asks for it and gets a hit, and
    // the next asks from 40 and gets an empty page; neither writes to the emptied history.
    searchOnce([&] { search->BdhDtmIShZYWTJbd(); });
    searchOnce([&] { search->BdhDtmIShZYWTJbd(); });
    EXPECT_EQ(history(), fnd::Value::array());
    service.on("/job/search", Reply::success(searchScreenPage({})));
    searchOnce([&] { search->didSelectBtnHot("无结果"); });
    EXPECT_EQ(history(), fnd::Value::array()) << "a search without results records nothing";

    // Each user keeps a history of their own; clearing removes only the current one.
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ { { "name", "出纳" } } }), "jobHistory");
    // From here on the user id decides the key, so recording goes to jobHistory_10001 and the
    // signed-out list has to stay untouched.
    Common::setObjectToUserDefaultsWithKey(fnd::Value { { "userId", "10001" }, { "skin", "1" } }, "UserData");
    service.on("/job/search", Reply::success(searchScreenPage({ hit("C", "0") })));
    searchOnce([&] { search->didSelectBtnHot("会计"); });
    EXPECT_EQ(names(history("jobHistory_10001")), (std::vector<std::string> { "会计:1" }));
    EXPECT_EQ(names(history()), (std::vector<std::string> { "出纳:" }));
    // An empty field selects the keyword view, where section 2 is the history; with text in it the
    // table would show suggestions.
    search->searchBar()->setText("");
    ui::Driver::tap(*search->searchBar());
    EXPECT_EQ(resultTexts(2), (std::vector<std::string> { "会计" }));
    auto& table = *search->resultTable();
    EXPECT_EQ(search->tableViewHeightForHeaderInSection(table, 2), 30);
    EXPECT_EQ(search->tableViewHeightForFooterInSection(table, 2), 100);
    auto footer = search->tableViewViewForFooterInSection(table, 2);
    ASSERT_TRUE(footer);
    auto clear = std::dynamic_pointer_cast<ui::Button>(ui::ViewQuery::findByText(*footer, "清除搜索记录"));
    ASSERT_TRUE(clear);
    clear->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // Clearing removes the stored key altogether, so null is expected here and not an empty array.
    EXPECT_TRUE(history("jobHistory_10001").is_null());
    EXPECT_EQ(names(history()), (std::vector<std::string> { "出纳:" }));
    // With no entries the section takes up no room: the header of 30 and the footer of 100, which
    // holds the clear button, both drop to 0.
    EXPECT_EQ(search->tableViewNumberOfRowsInSection(table, 2), 0);
    EXPECT_EQ(search->tableViewHeightForHeaderInSection(table, 2), 0);
    EXPECT_EQ(search->tableViewHeightForFooterInSection(table, 2), 0);
}

// The chosen name is sent as the keyWord and also placed in the field. The history is written
// before the screen opens, so it does not depend on an earlier search.
TEST_F(SearchScreen, AHistoryRowSearchesItsName)
{
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ { { "name", "出纳" }, { "count", 3 } } }), "jobHistory");
    open();
    ui::Driver::tap(*search->searchBar());
    search->tableViewDidSelectRowAtIndexPath(*search->resultTable(), { 2, 0 });
    awaitSearches(2);
    EXPECT_EQ(searches().back()["keyWord"], "出纳");
    EXPECT_EQ(search->searchBar()->text(), "出纳");
    EXPECT_TRUE(search->resultTable()->isHidden());
}

// The keywords are fetched once when the screen opens and then reused, through typing and through
// a search started from them.
TEST_F(SearchScreen, HotKeywordsAreAskedOnceAndListedAsButtonsThatSearch)
{
    open();
    ASSERT_TRUE(testing_support::runUntil([&] { return search->hotList().size() == 2; }, 5));
    const auto asked = sentTo("/job/hotSearchKeyList");
    ASSERT_EQ(asked.size(), 1u);
    // This list counts from "1", unlike the job search, whose window begins at "0".
    EXPECT_EQ(asked[0], (fnd::Value { { "beginIndex", "1" }, { "endIndex", "6" } }));
    ui::Driver::tap(*search->searchBar());
    // Typing and deleting passes through the suggestion view and back, which must leave the loaded
    // keywords in place.
    ui::Driver::typeText("软");
    ui::Driver::deleteBackward();
    settle();
    EXPECT_EQ(search->hotList().size(), 2u) << "typing never cancels the hot keywords";
    auto& table = *search->resultTable();
    // One row holds all the keywords, each as a button in the order received, so the second button
    // is 软件工程师.
    EXPECT_EQ(search->tableViewNumberOfRowsInSection(table, 1), 1);
    EXPECT_EQ(search->tableViewHeightForHeaderInSection(table, 1), 30);
    EXPECT_TRUE(ui::ViewQuery::findByText(*search->tableViewViewForHeaderInSection(table, 1), "热门关键词"));
    auto cell = std::dynamic_pointer_cast<HotSearchCell>(search->tableViewCellForRowAtIndexPath(table, { 1, 0 }));
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->buttons().size(), 2u);
    cell->buttons()[1]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    awaitSearches(2);
    EXPECT_EQ(searches().back()["keyWord"], "软件工程师");
    EXPECT_EQ(search->searchBar()->text(), "软件工程师");
    EXPECT_EQ(sentTo("/job/hotSearchKeyList").size(), 1u);
}

// With no keywords the section has neither row nor header, whatever the cause. A refusal and a
// lost connection raise an alert, whereas an empty answer is a normal result and stays silent.
TEST_F(SearchScreen, HotKeywordRefusalsAndEmptyAnswersShowNoRow)
{
    const struct Case {
        const char* name;
        Reply reply;
        std::optional<std::string> alert;
    } cases[] = {
        { "refused", Reply::envelope(3001, "服务繁忙"), "服务繁忙" },
        { "empty", Reply::success(hotKeywords({})), std::nullopt },
        { "dropped", Reply::dropConnection(), "请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.on("/job/hotSearchKeyList", c.reply);
        open();
        settle(0.5);
        EXPECT_EQ(alertMessage(), c.alert);
        auto& table = *search->resultTable();
        EXPECT_EQ(search->tableViewNumberOfRowsInSection(table, 1), 0);
        EXPECT_EQ(search->tableViewHeightForHeaderInSection(table, 1), 0);
    }
}

// The answer for the first character is held back for 0.6 seconds so that it is still pending when
// the second character is typed.
TEST_F(SearchScreen, TypeAheadFollowsTheLatestTextOnly)
{
    // Raised in the service's handler and polled by the test, so it is atomic in case the two run
    // on different threads.
    std::atomic<int> asked { 0 };
    service.on("/job/similar", [&](const loopback::ReceivedRequest& request) {
        ++asked;
        const auto key = (*request.parameter)["key"].get<std::string>();
        if (key == "软")
            return Reply::success({ { "total", 1 }, { "jobgroups", { { { "name", "软" }, { "count", "1" } } } } }).after(0.6);
        if (key == "无")
            return Reply::success({ { "total", 0 }, { "jobgroups", fnd::Value::array() } });
        return Reply::success({ { "total", 2 },
                                { "jobgroups", { { { "name", "软件测试" }, { "count", "12" } }, { { "name", "软件开发" }, { "count", "30" } } } } });
    });
    open();
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("软");
    // The first request must have reached the service before typing goes on; otherwise it might
    // not be sent at all and nothing would be superseded.
    ASSERT_TRUE(testing_support::runUntil([&] { return asked == 1; }, 5));
    ui::Driver::typeText("件");
    ASSERT_TRUE(testing_support::runUntil([&] { return search->jobGroups().size() == 2; }, 5));
    // Longer than the 0.6-second delay, so the answer for 软 has had time to arrive and spoil the
    // list.
    settle(1);
    const auto sent = sentTo("/job/similar");
    ASSERT_EQ(sent.size(), 2u);
    // The key is the whole text of the field, not just the added character, and the current filter
    // values go along with it.
    EXPECT_EQ(sent[1], (fnd::Value { { "key", "软件" }, { "cityCode", "" }, { "workMode", "5" }, { "entTypeCode", "" },
                                     { "competency", "" }, { "beginIndex", "1" }, { "endIndex", "20" } }));
    EXPECT_EQ(resultTexts(0), (std::vector<std::string> { "软件测试|约12结果", "软件开发|约30结果" }))
        << "the late answer for the first character is dropped";
    EXPECT_FALSE(alertMessage()) << "the cancel is silent";
    EXPECT_EQ(search->tableViewHeightForRowAtIndexPath(*search->resultTable(), { 0, 0 }), 45);

    // Deletes both characters, which switches the table back to the keyword view.
    ui::Driver::deleteBackward(2);
    EXPECT_FALSE(search->isSearch()) << "the emptied field shows the keyword view";
    EXPECT_TRUE(search->noDataLab()->isHidden());
    // An answer without groups shows a label inside the result table in place of rows, and raises
    // no alert.
    ui::Driver::typeText("无");
    settle(0.5);
    EXPECT_FALSE(search->noDataLab()->isHidden());
    EXPECT_EQ(search->noDataLab()->text(), "暂无类似职位");
    EXPECT_EQ(search->noDataLab()->frame(), (gfx::Rect { 85, 114, 150, 20 }));
    EXPECT_EQ(search->noDataLab()->superview(), search->resultTable());
    EXPECT_EQ(resultTexts(0), std::vector<std::string> {});
}

// Of 25 inserted characters the first 20 remain. A full field asks for no suggestions, so no
// request goes out until one character is deleted.
TEST_F(SearchScreen, TheFieldKeepsTwentyCharactersAndAsksNothingPastThem)
{
    service.on("/job/similar", Reply::success({ { "total", 1 }, { "jobgroups", { { { "name", "组" }, { "count", "1" } } } } }));
    open();
    ui::Driver::tap(*search->searchBar());
    search->searchBar()->insertText("一二三四五六七八九十一二三四五六七八九十甲乙丙丁戊");
    settle();
    EXPECT_EQ(search->searchBar()->text(), "一二三四五六七八九十一二三四五六七八九十");
    EXPECT_TRUE(sentTo("/job/similar").empty());
    EXPECT_FALSE(search->isSearch());
    ui::Driver::deleteBackward();
    ASSERT_TRUE(testing_support::runUntil([&] { return sentTo("/job/similar").size() == 1; }, 5));
    EXPECT_TRUE(search->isSearch()) << "19 characters bring the suggestions back";
    // A character outside the basic plane counts two units and is never split.
    search->searchBar()->setText("");
    // Nineteen characters plus an emoji of two units make 21, one over the limit. The emoji is
    // dropped whole, leaving 19, because half of it would not be valid text.
    search->searchBar()->insertText("一二三四五六七八九十一二三四五六七八九😀");
    settle();
    EXPECT_EQ(search->searchBar()->text(), "一二三四五六七八九十一二三四五六七八九");
}

// A suggestion is sent as jobNames with an empty keyWord, unlike a history row or a hot keyword.
// The field and the history still show its name.
TEST_F(SearchScreen, ASuggestionSearchesByItsGroupName)
{
    service.on("/job/similar", Reply::success({ { "total", 1 }, { "jobgroups", { { { "name", "软件测试" }, { "count", "12" } } } } }));
    answer([](long long) { return searchScreenPage({ hit("A", "0") }); });
    open();
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("软件");
    ASSERT_TRUE(testing_support::runUntil([&] { return search->jobGroups().size() == 1; }, 5));
    search->tableViewDidSelectRowAtIndexPath(*search->resultTable(), { 0, 0 });
    awaitSearches(2);
    EXPECT_EQ(searches().back()["keyWord"], "");
    EXPECT_EQ(searches().back()["jobNames"], "软件测试");
    EXPECT_EQ(search->searchBar()->text(), "软件测试");
    ASSERT_TRUE(history().is_array());
    EXPECT_EQ(history()[0]["name"], "软件测试");
}

// Neither a refusal nor a lost connection adds suggestions, and the progress overlay must not be
// left showing.
TEST_F(SearchScreen, TypeAheadFailuresAlertAndKeepTheList)
{
    const struct Case {
        const char* name;
        Reply reply;
        std::string alert;
    } cases[] = {
        { "refused", Reply::envelope(3001, "关键词无效"), "关键词无效" },
        { "dropped", Reply::dropConnection(), "请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.on("/job/similar", c.reply);
        // The reply is registered before the screen opens, so it is ready for the request that the
        // typed character sends.
        open();
        ui::Driver::tap(*search->searchBar());
        ui::Driver::typeText("软");
        ASSERT_TRUE(testing_support::runUntil([&] { return alertMessage().has_value(); }, 10));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_TRUE(search->jobGroups().empty());
        EXPECT_FALSE(search->HUD()->isShowing());
    }
}

// The picker keeps its current picks apart from the committed ones. Searches and the button text
// follow the committed picks, which change when the submit button is tapped.
TEST_F(SearchScreen, DoneInThePickerSearchesWithTheCommittedPicksOnly)
{
    // The database has to be ready before the screen is opened, so that the picker finds its
    // functions.
    openFunctions();
    open();
    auto& bar = *search->filterBar();
    auto picker = search->jobFunction();
    ASSERT_TRUE(picker);
    ASSERT_GT(picker->sectionCount(), 0u) << "the packaged functions are read";
    bar.searchBtnClick(1);
    EXPECT_FALSE(picker->isHidden());
    // Filter 1 shows the picker instead of the tree used by the other filters, so the bar's cover
    // stays hidden.
    EXPECT_TRUE(bar.coverView()->isHidden());
    picker->didSelectViewHeaderImage(0);
    for (long row : { 0, 1, 2 })
        picker->didSelectRow(0, row);
    bar.searchBtnClick(3);
    EXPECT_TRUE(picker->isHidden()) << "another filter hides the picker";
    // Choosing a salary row sends the second search while three picks are still uncommitted, which
    // shows that they do not leak into it.
    bar.pushTreeView()->selectedAtLevelIndexPathAnimated(0, { 0, 1 }, false);
    awaitSearches(2);
    EXPECT_EQ(searches().back()["competency"], "") << "picks count only after 完成";
    EXPECT_EQ(bar.buttonText(1), "不限");

    bar.searchBtnClick(1);
    EXPECT_TRUE(picker->selectFuncList().empty()) << "shown again with the committed picks";
    for (long row : { 0, 1, 2 })
        picker->didSelectRow(0, row);
    // Computed by the picker from the same picks, and before submitting, so the test does not
    // depend on the codes in the packaged table.
    const auto expected = picker->competencyOf(picker->selectFuncList());
    ui::Driver::tap(*picker->submitButton());
    awaitSearches(3);
    // Checked exactly because the wait above would also accept more than three searches.
    EXPECT_EQ(searches().size(), 3u) << "one search";
    EXPECT_EQ(searches().back()["competency"], expected);
    EXPECT_EQ(searches().back()["beginIndex"], "0");
    EXPECT_EQ(searches().back()["endIndex"], "20");
    EXPECT_EQ(bar.buttonText(1), "已选3项");
    EXPECT_TRUE(picker->isHidden());

    // The picker reopens with the three committed picks, and selecting the same rows again removes
    // them. Submitting an empty choice is allowed: the button returns to 不限 and the competency
    // sent is empty.
    bar.searchBtnClick(1);
    for (long row : { 0, 1, 2 })
        picker->didSelectRow(0, row);
    ui::Driver::tap(*picker->submitButton());
    awaitSearches(4);
    EXPECT_EQ(bar.buttonText(1), "不限");
    EXPECT_EQ(searches().back()["competency"], "");
}

} // namespace
