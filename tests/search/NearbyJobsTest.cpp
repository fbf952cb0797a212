/*
 * Runs the nearby-jobs screen against a loopback service and checks what it asks "/job/search" for
 * and what it does with the answers: rows, paging window, empty view, alerts and positioning. A
 * test registers an answer, opens the screen, acts on it and then reads the recorded requests and
 * the screen's state. The answer has to be in place before the push, because a push with a usable
 * coordinate sends a search at once.
 */
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/LocationSimulator.h"
#include "platform/services/StandIns.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "search/AroundJobViewController.h"
#include "search/EntJobViewCell.h"
#include "search/JobFunctionPicker.h"
#include "search/SearchFilterBar.h"
#include "store/DBUtils.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "tools/loopback/Reply.h"

#include <gtest/gtest.h>

using loopback::Reply;

namespace {

const char* const kStored = "116.400000,39.900000";

// The distance is a generic value so that a test can send text, a number or nothing: a null leaves
// the key out of the job instead of sending a null.
fnd::Value nearbyJob(const std::string& id, const fnd::Value& distance = "0.5")
{
    fnd::Value job = { { "jobId", id }, { "jobName", "职位" + id }, { "entName", "某公司" }, { "address", "西城区" },
                       { "updateTime", "2026-12-12" }, { "minSalary", "1000" }, { "maxSalary", "2000" }, { "type", "2" },
                       { "entId", "51200" }, { "isapplied", "1" } };
    if (!distance.is_null())
        job["distance"] = distance;
    return job;
}

fnd::Value page(int from, int count)
{
    // With a count of 0 the explicit array keeps jobList an empty list rather than a null.
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back(nearbyJob(std::to_string(from + i)));
    return { { "jobList", list } };
}

class NearbyJobs : public ScreenFixture {
protected:
    // The service starts before the package is written because the package holds the address it
    // reports. The shared database helper outlives a test, so it is closed before it is pointed at
    // the freshly copied job.db.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        svc::resetStandIns();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        auto& files = fnd::FileManager::defaultManager();
        for (const char* list : { "Distance", "IndustryCode", "WorkNature", "EntTypeCode", "UpdateTime" })
            files.copyItem(resources / (std::string(list) + ".plist"), testing_support::packageDir() / (std::string(list) + ".plist"));
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, testing_support::packageDir() / "job.db"));
        ASSERT_TRUE(files.copyItem(resources / "functions.sql", testing_support::packageDir() / "functions.sql"));
        auto& database = DBUtils::sharedDBUtils();
        database.closeDB();
        database.setupDB("job.db");
        database.createTableFunctions();
        database.openDB();
        copySearchPictures();
        for (const char* quiet : { "/logs/adds", "/behavior/record", "/job/detail", "/newresume/hasapplied",
                                   "/job/relatedTrain", "/job/similar" })
            service.on(quiet, Reply::success());
        answer([](long long) { return page(0, 0); });
    }

    void TearDown() override
    {
        screen.reset();
        DBUtils::sharedDBUtils().closeDB();
        ScreenFixture::TearDown();
    }

    void answer(std::function<fnd::Value(long long)> pages)
    {
        // The handler keeps its own copy of pages because it runs when a request arrives, after
        // answer() has returned. The index travels as text, so "20" becomes 20 first.
        service.on("/job/search", [pages](const loopback::ReceivedRequest& request) {
            return Reply::success(pages(fnd::intValue((*request.parameter)["beginIndex"])));
        });
    }

    std::vector<fnd::Value> searches() const
    {
        std::vector<fnd::Value> sent;
        for (const auto& request : service.requestsFor("/job/search"))
            sent.push_back(request.parameter.value_or(fnd::Value()));
        return sent;
    }

    // The count is the total recorded so far, not the number still to come. The quiet wait then
    // gives the reply time to reach the screen. A timeout ends only this helper, as a fatal gtest
    // assertion returns from the function it stands in.
    void awaitSearches(std::size_t count)
    {
        ASSERT_TRUE(testing_support::runUntil([&] { return searches().size() >= count; }, 10));
        testing_support::runUntilQuiet(0.3);
    }

    // The total is read before the action, so an earlier search cannot satisfy the wait: with one
    // search recorded, it waits for the second.
    void searchOnce(const std::function<void()>& act)
    {
        const auto before = searches().size();
        act();
        awaitSearches(before + 1);
    }

    // Coordinate and part-time flag are set before the push, since the first search already
    // carries them. Without a valid coordinate no search goes out, and waiting for one would run
    // into the time limit.
    std::shared_ptr<AroundJobViewController> open(bool partTime = false, std::string geoCoord = kStored)
    {
        screen = AroundJobViewController::create();
        screen->setGeoCoord(std::move(geoCoord));
        screen->setIsPartTime(partTime);
        push(screen);
        if (AroundJobViewController::isCoordinate(screen->geoCoord()))
            awaitSearches(1);
        return screen;
    }

    // Opens the list of one filter button and picks a row in it. It fits only filters whose choice
    // sends a search at once; the function picker of button 1 needs its own submit step.
    void choose(int filter, int row)
    {
        auto& bar = *screen->filterBar();
        searchOnce([&] {
            bar.searchBtnClick(filter);
            bar.pushTreeView()->selectedAtLevelIndexPathAnimated(0, { 0, row }, false);
        });
    }

    std::optional<std::string> alertMessage() const
    {
        const auto alerts = ui::Application::shared().alerts();
        if (alerts.empty())
            return std::nullopt;
        return alerts.back()->message();
    }

    int rows() { return screen->tableViewNumberOfRowsInSection(*screen->table(), 0); }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<AroundJobViewController> screen;
};

TEST_F(NearbyJobs, AnUntouchedScreenSendsItsNineKeys)
{
    open();
    const fnd::Value expected = { { "range", "7" },         { "competency", "" },    { "workMode", "5" },
                                  { "entTypeCode", "" },    { "updateTime", "" },    { "geoCoord", kStored },
                                  { "keyWord", "" },        { "beginIndex", "0" },   { "endIndex", "20" } };
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0], expected);
    EXPECT_EQ(screen->title(), "附近工作");
    EXPECT_EQ(screen->serchBar()->placeholder(), "请输入职位关键字");
    EXPECT_EQ(screen->filterBar()->buttonText(0), "7KM以内");
    EXPECT_EQ(screen->filterBar()->button(0)->frame(), (gfx::Rect { 0, 114, 64, 50 }));
    EXPECT_EQ(screen->filterBar()->slideLine()->frame().origin.y, 162);
    EXPECT_EQ(screen->filterBar()->coverView()->frame().origin.y, 164);
}

TEST_F(NearbyJobs, FiltersPresetsAndTheKeywordReachTheRequest)
{
    open(true);
    EXPECT_EQ(searches().back()["workMode"], "2") << "the part-time row's preset";
    auto& bar = *screen->filterBar();
    EXPECT_EQ(bar.buttonText(2), "兼职");
    auto label = std::dynamic_pointer_cast<ui::Label>(bar.button(2)->viewWithTag(SearchFilterBar::kLabelTagBase + 2));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textColor(), gfx::Color::fromRgb255(255, 0, 100));

    screen->serchBar()->setText("店员");
    choose(0, 1);
    EXPECT_EQ(searches().back()["range"], "3");
    EXPECT_EQ(searches().back()["keyWord"], "店员") << "a keyword typed without Search goes with the next search";
    EXPECT_EQ(searches().back()["beginIndex"], "0");
    choose(0, 3);
    EXPECT_EQ(bar.buttonText(0), "7KM以内");
    EXPECT_EQ(searches().back()["range"], "7");
    choose(3, 2);
    EXPECT_EQ(searches().back()["entTypeCode"], "2") << "the salary filter's code travels as entTypeCode";
    choose(4, 1);
    EXPECT_EQ(searches().back()["updateTime"], "1");

    // The keyword is unchanged since the last search, and searchOnce still insists on one more
    // request: pressing Search sends even without a change.
    searchOnce([&] {
        ui::Driver::tap(*screen->serchBar());
        screen->searchBarSearchButtonClicked(*screen->serchBar());
    });
    EXPECT_EQ(searches().back()["keyWord"], "店员");
}

TEST_F(NearbyJobs, RowsShowTheDistanceTextsAndOpenTheirPosting)
{
    // Distances are kilometres: 0.5 becomes 500 metres, the text 1.234 keeps two decimals, and the
    // number 2.9 is cut to 2 rather than rounded. 0.0004 is less than a metre and shows 0, as does
    // job E, which has no distance key.
    service.on("/job/search", Reply::success({ { "jobList",
                                                 { nearbyJob("A", 0.5), nearbyJob("B", "1.234"), nearbyJob("C", 2.9),
                                                   nearbyJob("D", 0.0004), nearbyJob("E", nullptr) } } }));
    open();
    ASSERT_EQ(rows(), 5);
    const char* texts[] = { "500米", "1.23千米", "2千米", "0米", "0米" };
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<EntJobViewCell>(screen->tableViewCellForRowAtIndexPath(*screen->table(), { 0, row }));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->time()->text(), texts[row]);
    }
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), { 0, 0 }), 75);
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), { 0, 1 });
    testing_support::runUntilQuiet(0.3);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "B");
    EXPECT_EQ(posting->typeID(), 2);
}

TEST_F(NearbyJobs, TheWindowAdvancesOnlyPastAPageWithJobs)
{
    // Twenty jobs for the first window, none after it. The full page moves the window from 0-20 to
    // 20-40; the empty one leaves it there, so the same range can be asked for again.
    answer([](long long begin) { return begin == 0 ? page(0, 20) : page(begin, 0); });
    open();
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(screen->beginIndex(), 20);
    EXPECT_EQ(screen->endIndex(), 40);
    searchOnce([&] { screen->BdhDtmIShZYWTJbd(); });
    EXPECT_EQ(searches().back()["beginIndex"], "20");
    EXPECT_EQ(rows(), 20) << "an empty later page keeps the rows";
    EXPECT_EQ(screen->beginIndex(), 20) << "and the window";
    EXPECT_FALSE(screen->table()->isHidden());
    EXPECT_TRUE(screen->noDataView()->isHidden());

    // Changing a filter starts a new list, so here an empty reply clears the 20 rows, unlike the
    // empty later page above. The relocate button stays hidden because the position is known.
    answer([](long long) { return page(0, 0); });
    choose(2, 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(screen->table()->isHidden()) << "a filter that finds nothing after results";
    EXPECT_FALSE(screen->noDataView()->isHidden());
    EXPECT_TRUE(screen->relocateButton()->isHidden());
    EXPECT_TRUE(showsText("未能搜索到相关职位"));
    EXPECT_TRUE(showsText("请修改搜索条件试试吧~"));
}

TEST_F(NearbyJobs, AResetMakesThePendingReplyCountForNothing)
{
    service.on("/job/search", [](const loopback::ReceivedRequest& request) {
        const bool old = (*request.parameter)["range"] == "7";
        return Reply::success(page(old ? 100 : 200, 1)).after(old ? 0.6 : 0);
    });
    // open() would wait for the first search to settle, while this test changes the filter with
    // that reply outstanding. The preset range 7 is answered with job 100 after 0.6 seconds, the
    // new range with job 200 at once; the later wait of 1 second gives the late job its chance to
    // appear.
    screen = AroundJobViewController::create();
    screen->setGeoCoord(kStored);
    push(screen);
    choose(0, 0);
    testing_support::runUntilQuiet(1);
    ASSERT_EQ(screen->jobArray().size(), 1u);
    EXPECT_EQ(screen->jobArray()[0].jobId(), "200");
}

TEST_F(NearbyJobs, FailuresAlertAndKeepTheList)
{
    // The window moves by its full size and not by the rows received: three jobs still lead to a
    // beginIndex of 20, which a failed search must leave alone.
    answer([](long long begin) { return begin == 0 ? page(0, 3) : page(begin, 0); });
    open();
    const struct Case {
        const char* name;
        Reply reply;
        std::string alert;
    } cases[] = {
        { "refused", Reply::envelope(3001, "位置无效"), "位置无效" },
        { "dropped", Reply::dropConnection(), "请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the alert of the case before, which would otherwise satisfy the wait below at
        // once.
        ui::Application::resetForTesting();
        service.on("/job/search", c.reply);
        screen->BdhDtmIShZYWTJbd();
        ASSERT_TRUE(testing_support::runUntil([&] { return alertMessage().has_value(); }, 10));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(screen->beginIndex(), 20);
        EXPECT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }, 3));
    }
}

TEST_F(NearbyJobs, WithoutAPositionNothingIsSentUntilAFixArrives)
{
    answer([](long long) { return page(0, 2); });
    // A lone comma has the separator but no numbers, so it does not count as a coordinate and
    // open() awaits no search.
    open(false, ",");
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(searches().empty());
    EXPECT_FALSE(screen->noDataView()->isHidden());
    ASSERT_FALSE(screen->relocateButton()->isHidden());

    auto& location = svc::LocationSimulator::shared();
    location.setAuthorizationStatus(svc::AuthorizationStatus::AuthorizedWhenInUse);
    ui::Driver::tap(*screen->relocateButton());
    location.failWithError(svc::LocationError { svc::LocationErrorCode::Denied });
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(searches().empty()) << "a refused fix leaves the view";
    EXPECT_FALSE(screen->noDataView()->isHidden());

    ui::Driver::tap(*screen->relocateButton());
    svc::Location fix;
    fix.latitude = 39.9;
    fix.longitude = 116.4;
    location.deliverLocation(fix);
    // The fix ends up in the search as one text, longitude first, and in the defaults as two
    // separate entries, each number written with six decimals.
    awaitSearches(1);
    EXPECT_EQ(searches().back()["geoCoord"], "116.400000,39.900000");
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey("LOCATION_Latitude"), fnd::Value("39.900000"));
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey("LOCATION_Longitude"), fnd::Value("116.400000"));
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(screen->noDataView()->isHidden());
}

TEST_F(NearbyJobs, DoneInThePickerSearchesWithTheTickedGroup)
{
    open();
    auto& bar = *screen->filterBar();
    auto picker = screen->jobFunction();
    bar.searchBtnClick(1);
    ASSERT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->frame().origin.y, 164);
    picker->controlSelect(0);
    ASSERT_EQ(picker->selectFuncList().size(), 1u) << "the nearby group box ticks the group";
    // The expected text comes from the picker's own conversion, so the check for an empty result
    // matters: without it two empty texts would compare equal.
    const auto expected = picker->competencyOf(picker->selectFuncList());
    EXPECT_NE(expected, "");
    searchOnce([&] { picker->jobFuncSubmitBtn(); });
    EXPECT_EQ(searches().back()["competency"], expected);
    EXPECT_EQ(searches().back()["beginIndex"], "0");
    EXPECT_EQ(bar.buttonText(1), "已选1项");
}

TEST_F(NearbyJobs, AReplyAfterTheScreenClosedNeverReachesIt)
{
    service.on("/job/search", Reply::dropConnection().after(0.3));
    std::weak_ptr<AroundJobViewController> gone;
    {
        // The block ends the test's own strong reference while the reply is still 0.3 seconds
        // away; the weak pointer then tells whether the pending request kept the screen alive. A
        // dropped connection alerts on an open screen, so late handling would show as an alert.
        auto closing = AroundJobViewController::create();
        closing->setGeoCoord(kStored);
        push(closing);
        gone = closing;
        navigation->popViewController(false);
    }
    testing_support::runUntilQuiet(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(alertMessage());
}

} // namespace
