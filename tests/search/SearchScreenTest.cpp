#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SendResumeVC.h"
#include "model/JobDetails.h"
#include "model/SearchJob.h"
#include "platform/foundation/FileManager.h"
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
#include "search/MainTableCellNoJobImage.h"
#include "search/SearchFilterBar.h"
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

fnd::Value hit(const std::string& id, const fnd::Value& isTop, const fnd::Value& extra = fnd::Value::object())
{
    fnd::Value job = { { "jobId", id }, { "jobName", "职位" + id }, { "entName", "某公司" }, { "address", "西城区" },
                       { "updateTime", "2026-12-12" }, { "minSalary", "2000" }, { "maxSalary", "3000" },
                       { "entId", "51200" }, { "type", "2" }, { "isapplied", "0" } };
    if (!isTop.is_null())
        job["isTop"] = isTop;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        job[it.key()] = it.value();
    return job;
}

fnd::Value page(std::initializer_list<fnd::Value> jobs)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& job : jobs)
        list.push_back(job);
    return { { "total", static_cast<int>(jobs.size()) }, { "jobList", list } };
}

fnd::Value interest(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "id", "I" + std::to_string(i) }, { "name", "兴趣" + std::to_string(i) }, { "entName", "某公司" },
                         { "minSalary", "0" }, { "maxSalary", "0" }, { "isapplied", "0" } });
    return { { "jobList", list } };
}

class SearchScreen : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        for (const char* list : { "CityCode", "IndustryCode", "WorkNature", "EntTypeCode", "UpdateTime" })
            fnd::FileManager::defaultManager().copyItem(resources / (std::string(list) + ".plist"),
                                                        testing_support::packageDir() / (std::string(list) + ".plist"));
        copySearchPictures();
        locate("9000000000", "全国");
        for (const char* quiet : { "/logs/adds", "/behavior/record" })
            service.on(quiet, Reply::success());
        service.on("/newresume/interestJobs", Reply::success(interest(6)));
        answer([](long long) { return page({}); });
    }

    void TearDown() override
    {
        search.reset();
        ScreenFixture::TearDown();
    }

    static void locate(const char* code, const char* name)
    {
        fnd::UserDefaults::standard().setObject("LOCATION_CITY_KEY", { { "cityCode", code }, { "cityName", name } });
    }

    // The search replies with the page that `pages` gives for the window's beginning.
    void answer(std::function<fnd::Value(long long)> pages)
    {
        service.on("/job/search", [pages](const loopback::ReceivedRequest& request) {
            const auto begin = request.parameter ? fnd::intValue((*request.parameter)["beginIndex"]) : 0;
            return Reply::success(pages(begin));
        });
    }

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
        ASSERT_TRUE(testing_support::runUntil([&] { return searches().size() >= count; }, 10));
        testing_support::runUntil([] { return false; }, 0.3);
    }

    std::shared_ptr<EntPicSearchViewController> open(std::shared_ptr<EntPicSearchViewController> screen = nullptr)
    {
        search = screen ? screen : EntPicSearchViewController::initWithKeyWord("");
        push(search);
        awaitSearches(1);
        return search;
    }

    int rows(int section) { return search->table()->numberOfRowsInSection(section); }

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

    std::optional<std::string> alertMessage() const
    {
        const auto alerts = ui::Application::shared().alerts();
        if (alerts.empty())
            return std::nullopt;
        return alerts.back()->message();
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<EntPicSearchViewController> search;
};

TEST_F(SearchScreen, TheFirstSearchAsksForInterestJobsAndSendsExactlyItsElevenKeys)
{
    open();
    const auto interests = service.requestsFor("/newresume/interestJobs");
    ASSERT_EQ(interests.size(), 1u);
    EXPECT_EQ(*interests[0].parameter, (fnd::Value { { "userId", "" }, { "regionCode", "" } }));
    const fnd::Value expected = { { "userId", "" },     { "keyWord", "" },      { "jobNames", "" },
                                  { "cityCode", "" },   { "workMode", "5" },    { "salary", "" },
                                  { "updateTime", "" }, { "sortSpecificRole", "5" }, { "competency", "" },
                                  { "beginIndex", "0" }, { "endIndex", "20" } };
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0], expected);
}

TEST_F(SearchScreen, HitsSplitByIsTopAndTheGapShowsOnlyUnderRecommendedRows)
{
    answer([](long long begin) {
        if (begin > 0)
            return page({});
        return page({ hit("A", "1"), hit("B", "0"), hit("C", nullptr) });
    });
    open();
    ASSERT_EQ(search->recommendResultList().size(), 2u);
    EXPECT_EQ(search->recommendResultList()[1]->jobId(), "C") << "a hit without isTop is recommended";
    ASSERT_EQ(search->jobArray().size(), 1u);
    EXPECT_EQ(rows(0), 2);
    EXPECT_EQ(rows(1), 1);
    auto& table = *search->table();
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
    EXPECT_EQ(search->beginIndex(), 20);

    answer([](long long) { return page({ hit("D", "0") }); });
    search->searchFromFirstWindow();
    awaitSearches(2);
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(rows(1), 1);
    EXPECT_DOUBLE_EQ(search->tableViewHeightForHeaderInSection(table, 1), 0);
}

TEST_F(SearchScreen, AnEmptyFirstPageShowsThePlaceholderAndFourInterestJobs)
{
    open();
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
    testing_support::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(searches().size(), 1u) << "a hidden footer asks for no page";
    EXPECT_EQ(search->beginIndex(), 0);
    EXPECT_EQ(search->endIndex(), 20);
    EXPECT_EQ(search->recommendList().size(), 4u);
}

TEST_F(SearchScreen, TheWindowAdvancesOnlyPastAPageThatBroughtHits)
{
    answer([](long long begin) { return begin == 0 ? page({ hit("A", "0") }) : page({}); });
    open();
    EXPECT_EQ(search->beginIndex(), 20);
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);
    search->BdhDtmIShZYWTJbd();
    awaitSearches(3);
    const auto sent = searches();
    EXPECT_EQ(sent[1]["beginIndex"], "20");
    EXPECT_EQ(sent[1]["endIndex"], "40");
    EXPECT_EQ(sent[2]["beginIndex"], "20") << "a pull after an empty page asks the same window again";
    EXPECT_EQ(search->jobArray().size(), 1u);
    EXPECT_FALSE(search->footer()->isHidden()) << "the footer stays while results exist";
    EXPECT_EQ(rows(0), 0) << "no placeholder while results exist";
}

TEST_F(SearchScreen, FailuresAlertAndLeaveTheListsAsTheyWere)
{
    answer([](long long begin) { return begin == 0 ? page({ hit("A", "0") }) : page({}); });
    open();
    service.on("/job/search", Reply::envelope(3001, "关键词过长"));
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);
    EXPECT_EQ(alertMessage(), "关键词过长");
    EXPECT_EQ(search->jobArray().size(), 1u);
    ui::Driver::pressAlertButton("确定");

    service.on("/job/search", Reply::dropConnection());
    search->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(testing_support::runUntil([&] { return alertMessage().has_value(); }, 10));
    EXPECT_EQ(alertMessage(), "请检查网络连接！");
    EXPECT_EQ(search->jobArray().size(), 1u);
    EXPECT_EQ(search->beginIndex(), 20);
    EXPECT_FALSE(search->footer()->isHidden());
    EXPECT_TRUE(testing_support::runUntil([&] { return !search->HUD()->isShowing(); }, 3)) << "the overlay is hidden";
}

TEST_F(SearchScreen, ANewSearchMakesThePendingReplyCountForNothing)
{
    answer([](long long) { return page({ hit("OLD", "0") }); });
    service.on("/job/search", [](const loopback::ReceivedRequest& request) {
        const bool old = request.parameter && (*request.parameter)["keyWord"] == "";
        return Reply::success(page({ hit(old ? "OLD" : "NEW", "0") })).after(old ? 0.5 : 0);
    });
    search = EntPicSearchViewController::initWithKeyWord("");
    push(search);
    search->didSelectBtnHot("会计");
    awaitSearches(2);
    testing_support::runUntil([] { return false; }, 1);
    ASSERT_EQ(search->jobArray().size(), 1u);
    EXPECT_EQ(search->jobArray()[0]->jobId(), "NEW");
}

TEST_F(SearchScreen, AReplyAfterTheScreenClosedNeverReachesIt)
{
    service.on("/job/search", Reply::success(page({ hit("A", "0") })).after(0.3));
    std::weak_ptr<EntPicSearchViewController> gone;
    {
        auto screen = EntPicSearchViewController::initWithKeyWord("");
        push(screen);
        gone = screen;
        navigation->popViewController(false);
    }
    testing_support::runUntil([] { return false; }, 1);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
}

TEST_F(SearchScreen, FilterValuesFollowWhatTheButtonsShow)
{
    using Setup = std::function<void(EntPicSearchViewController&)>;
    auto settle = [] { testing_support::runUntil([] { return false; }, 0.4); };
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
    auto coverTap = [](EntPicSearchViewController& screen) { screen.filterBar()->bgTappedAction(); };
    auto both = [](Setup first, Setup second) -> Setup {
        return [=](EntPicSearchViewController& screen) { first(screen); second(screen); };
    };
    auto preset = [](int internShip, int partTime, int both) {
        return [=](EntPicSearchViewController& screen) {
            screen.setIsInternShip(internShip);
            screen.setIsParttime(partTime);
            screen.setIsParttimeAndInterShip(both);
        };
    };
    auto similar = [](EntPicSearchViewController& screen) {
        auto job = JobDetails::create();
        job->setRegionCode("2005000000");
        screen.setJobNames("会计");
        screen.setIsRestCondition(true);
        screen.setJobDetail(job);
    };
    auto rest = [](EntPicSearchViewController& screen) { screen.setIsRestCondition(true); };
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
        locate(std::string(c.located) == "全国" ? "9000000000" : "2000000000", c.located);
        showRoot(ui::ViewController::create());
        auto screen = EntPicSearchViewController::initWithKeyWord("");
        if (c.presets)
            c.presets(*screen);
        open(screen);
        if (c.act)
            c.act(*search);
        settle();
        fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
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

TEST_F(SearchScreen, CancelLeavesAScreenOpenedForTypingElseRestoresTheLastKeyword)
{
    auto typing = EntPicSearchViewController::initWithKeyWord("");
    typing->setPushFlag(1);
    open(typing);
    testing_support::runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    EXPECT_FALSE(search->resultTable()->isHidden());
    EXPECT_FALSE(search->cancelBtn()->isHidden());
    ui::Driver::tap(*search->cancelBtn());
    testing_support::runUntil([] { return false; }, 0.5);
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front()) << "popped";

    showRoot(ui::ViewController::create());
    open(EntPicSearchViewController::initWithKeyWord("会计"));
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("助理");
    EXPECT_DOUBLE_EQ(search->searchBar()->frame().origin.x, 10);
    ui::Driver::tap(*search->cancelBtn());
    EXPECT_EQ(search->searchBar()->text(), "会计");
    EXPECT_FALSE(search->searchBar()->isFirstResponder());
    EXPECT_TRUE(search->resultTable()->isHidden());
    EXPECT_TRUE(search->cancelBtn()->isHidden());
    EXPECT_DOUBLE_EQ(search->searchBar()->frame().origin.x, 40);
    EXPECT_EQ(navigation->topViewController(), search);
}

TEST_F(SearchScreen, TheSearchKeyLogsItsPageViewsAndSearchesTheTypedKeyword)
{
    open();
    fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
    ui::Driver::tap(*search->searchBar());
    ui::Driver::typeText("实习");
    ui::Driver::pressReturn();
    awaitSearches(2);
    EXPECT_EQ(searches().back()["keyWord"], "实习");
    EXPECT_EQ(searches().back()["beginIndex"], "0");
    const auto views = pageViews();
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ(views[0], "11");
    EXPECT_EQ(views[1], "31");
    EXPECT_EQ(search->userSearchKey(), "实习");
    EXPECT_EQ(search->pushFlag(), 0);
    EXPECT_TRUE(search->resultTable()->isHidden());
}

TEST_F(SearchScreen, BatchApplyingNeedsASignInAndTakesEveryLoadedResult)
{
    answer([](long long begin) {
        if (begin == 0)
            return page({ hit("R1", "1"), hit("O1", "0") });
        if (begin == 20)
            return page({ hit("O2", "0"), hit("R2", "1") });
        return page({});
    });
    open();
    search->BdhDtmIShZYWTJbd();
    awaitSearches(2);

    ui::Driver::tap(*search->sendResume());
    testing_support::runUntil([] { return false; }, 0.5);
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_TRUE(login) << "signed out, the batch opens the sign-in screen";
    EXPECT_EQ(login->delegate(), search);
    navigation->popViewController(false);
    testing_support::runUntil([] { return false; }, 0.3);

    Common::setObjectToUserDefaultsWithKey(fnd::Value { { "userId", "42" }, { "skin", "1" } }, "UserData");
    ui::Driver::tap(*search->sendResume());
    testing_support::runUntil([] { return false; }, 0.5);
    auto batch = std::dynamic_pointer_cast<SendResumeVC>(navigation->topViewController());
    ASSERT_TRUE(batch);
    std::vector<std::string> ids;
    for (const auto& job : batch->jobList())
        ids.push_back(fnd::stringValue(job->jobId()));
    EXPECT_EQ(ids, (std::vector<std::string> { "R1", "R2", "O1", "O2" }));
}

TEST_F(SearchScreen, ComingBackFromAPostingRerunsTheSameSearchFromTheFirstWindow)
{
    answer([](long long) { return page({ hit("A", "0") }); });
    auto screen = EntPicSearchViewController::initWithKeyWord("会计");
    screen->setJobNames("财务");
    open(screen);
    search->tableViewDidSelectRowAtIndexPath(*search->table(), { 1, 0 });
    testing_support::runUntil([] { return false; }, 0.5);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(navigation->topViewController());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "A");
    EXPECT_EQ(posting->typeID(), 2);

    const auto before = searches().size();
    navigation->popViewController(false);
    awaitSearches(before + 1);
    const auto rerun = searches().back();
    EXPECT_EQ(rerun["keyWord"], searches().front()["keyWord"]);
    EXPECT_EQ(rerun["jobNames"], "财务");
    EXPECT_EQ(rerun["beginIndex"], "0");
    EXPECT_EQ(rerun["endIndex"], "20");
}

} // namespace
