/*
 * Drives the campus list, job-fair search and job-fair detail screens against a loopback service
 * and checks the texts shown, the requests sent and the behaviour on empty, repeated or failed
 * replies. The handlers build list pages from a few settings in the base fixture, so a test
 * changes those first, then acts on a screen, waits for the request to arrive and lets the reply
 * be applied before reading the screen. Recorded requests add up over a test unless they are
 * cleared, so the index a test expects grows with each call.
 */
#include "account/UserLoginViewController.h"
#include "campus/CampusTalkCell.h"
#include "campus/CampusTalkViewController.h"
#include "campus/JobFairDetailViewController.h"
#include "campus/JobFairsViewController.h"
#include "campus/JobTypeSubCityViewController.h"
#include "campus/JobTypeViewController.h"
#include "campus/PartTimeCell.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "search/CityPageViewController.h"
#include "share/ShareViewController.h"
#include "tests/campus/DeviceLanguage.h"
#include "tests/web/ServiceScreenFixture.h"
#include "views/CommonSelectBtn.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace {

using loopback::Reply;

TEST(CampusListTexts, TimeLineAndCityButton)
{
    // The weekday has to come out in Chinese whatever the device language is, so the same dates
    // are tried under both locales. 12 March 2015 was a Thursday, 15 March a Sunday.
    for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(lang);
        DeviceLanguage language(lang);
        EXPECT_EQ(JobTypeViewController::timeText("2015-03-12 14:00:00"), "时间：2015-03-12  周四  14:00");
        EXPECT_EQ(JobTypeViewController::timeText("2015-03-15 09:00:00"), "时间：2015-03-15  周日  09:00");
    }
    // A short or unreadable start shows what it has; the cut never splits a character.
    EXPECT_EQ(JobTypeViewController::timeText("2015-03-12"), "时间：2015-03-12    ");
    EXPECT_EQ(JobTypeViewController::timeText(""), "时间：    ");
    // In UTF-16 units the emoji takes positions 9 and 10. The date is the first ten units, which
    // would end inside the emoji, so only the nine digits stay. The time is the five units from
    // position 11, here a space and 14:0.
    EXPECT_EQ(JobTypeViewController::timeText("123456789😀 14:00:00"), "时间：123456789     14:0");

    // Four characters still fit, so 黑龙江省 stays whole. 内蒙古自治区 has six: its first three are kept and
    // three dots follow. An empty name gives an empty title, without dots.
    const std::pair<const char*, const char*> cities[] = {
        {"全国", "全国"}, {"北京市", "北京市"}, {"黑龙江省", "黑龙江省"}, {"内蒙古自治区", "内蒙古..."}, {"", ""}};
    for (const auto& [name, shown] : cities)
        EXPECT_EQ(JobTypeViewController::cityButtonTitle(name), shown) << name;
}

// A table reuses a cell for different rows, so fill has to overwrite what the row before left
// behind, even when the new value is empty.
TEST(CampusListTexts, RowFillsResetEveryTextAndPicture)
{
    testing_support::writeClientPackage({});
    // Takes the files directly inside the folder, not those in subfolders, and throws if one is
    // already at the target. It has to run before a cell loads a picture by name.
    std::filesystem::copy(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "campus", testing_support::packageDir() / "campus");
    auto talk = CampusTalkCell::create();
    talk->fill("A", "时间：x", "地点：北京  清华大学");
    talk->fill("B", "", "");
    EXPECT_EQ(talk->nameLab()->text(), "B");
    EXPECT_EQ(talk->timeLab()->text(), "");
    EXPECT_EQ(talk->locationLab()->text(), "");
    EXPECT_EQ(talk->reuseIdentifier(), "campusTalkCell");

    auto job = PartTimeCell::create();
    job->fill("家教", "蓝鲸", "2024-03-01", "北京", "icon_parttime");
    ASSERT_TRUE(job->tag_image()->image());
    const auto partTimeMark = *job->tag_image()->image();
    job->fill("实习生", "", "", "", "icon_intern");
    ASSERT_TRUE(job->tag_image()->image());
    EXPECT_NE(job->tag_image()->image()->pngData(), partTimeMark.pngData());
    // A name without a picture has to clear the image view, or the internship mark of the previous
    // fill would stay on this row.
    job->fill("", "", "", "", "no-such-picture");
    EXPECT_FALSE(job->tag_image()->image());
    EXPECT_EQ(job->JobNameLab()->text(), "");
    EXPECT_EQ(job->areaLab()->text(), "");
}

// Campus screens against the loopback service: fairs and talks paged by the request's window,
// `fairCount` of them for any city.
class CampusList : public ServiceScreenFixture {
protected:
    // The base set-up comes first because the package directory and the service are used below.
    // The city is stored before a screen opens, since the first list request already carries its
    // code, the default in window() and search().
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "campus", testing_support::packageDir() / "campus");
        UserDataManager::sharedUserDataManager()->setNewCity({{"cityName", "北京市"}, {"cityCode", "2000000000"}});
        service.on("/like/subCampustalkMsg", Reply::success(fnd::Value::object()));
        // List rows name the fair under recuritName, the detail record under recruitName. The list
        // screen takes its row title from the first spelling, so the two keys must not be made
        // alike.
        service.on("/recruit/search", [this](const loopback::ReceivedRequest& request) {
            return page(request, "recruitList", "recruitId", "recuritName");
        });
        service.on("/campusTalk/search", [this](const loopback::ReceivedRequest& request) {
            return page(request, "campusTalkList", "campusTalkId", "campusTalkName");
        });
        service.on("/partTime/search", [this](const loopback::ReceivedRequest& request) {
            return page(request, "partTimeList", "partTimeId", "partTimeName");
        });
        service.on("/intern/search", [this](const loopback::ReceivedRequest& request) {
            return page(request, "internList", "internId", "internName");
        });
        service.on("/recruit/detail", [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return Reply::success(detail);
        });
        // /recruit/collect and /partTime/cancle have no handler in this set-up and get this plain
        // success; a test that needs a failure registers the path itself.
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(); });
    }

    void TearDown() override
    {
        testing_support::runUntilQuiet(0.2);
        ServiceScreenFixture::TearDown();
    }

    // Rows `beginIndex` to `endIndex` of `count` (part-time and internship windows count from
    // 0 and leave the start out), ids 880100 + n - `overlap`.
    Reply page(const loopback::ReceivedRequest& request, const char* listKey, const char* idKey, const char* nameKey)
    {
        std::lock_guard lock(mutex);
        // A failure is used up before the window is looked at, so the next failNext list requests
        // lose their connection, whatever their kind, and later ones are answered again.
        if (failNext > 0) {
            --failNext;
            return Reply::dropConnection();
        }
        const auto& parameter = request.parameter.value_or(fnd::Value::object());
        const long long begin = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
        const long long end = fnd::intValue(parameter.value("endIndex", fnd::Value("20")));
        const bool zeroBased = std::string(listKey) == "partTimeList" || std::string(listKey) == "internList";
        // Brings both ways of counting to row numbers from 1 with both ends included. Fairs asking
        // for 21 to 40 get rows 21 to 40; postings asking for 20 to 40 get the same rows, as their
        // start is raised by one.
        const long long first = zeroBased ? begin + 1 : begin;
        const long long last = end;
        fnd::Value list = fnd::Value::array();
        // A window past count gives an empty list in a successful reply: with count 20, the window
        // 21 to 40 never enters the loop. With overlap 1, row 21 gets id 880120, the id that row
        // 20 has without overlap.
        for (long long n = first; n <= std::min(last, count); ++n)
            // Fairs carry numeric ids, as the service sends them; the screens keep them as text.
            list.push_back({{idKey, std::string(listKey) == "recruitList" ? fnd::Value(880100 + n - overlap)
                                                                          : fnd::Value(std::to_string(880100 + n - overlap))},
                            {nameKey, "第" + std::to_string(n) + "场"},
                            {"startTime", "2015-03-12 14:00:00"},
                            {"cityName", "北京"},
                            {"university", "清华大学"},
                            {"universityName", "清华大学"}});
        Reply reply = Reply::success({{listKey, list}});
        if (delay > 0)
            reply.after(delay);
        return reply;
    }

    // The kind is set before the push because it decides the title, the path asked and the row
    // height: 0 is talks with the switch, 1 part-time jobs, 2 internships, 3 fairs.
    std::shared_ptr<JobTypeViewController> openList(int kind)
    {
        auto screen = JobTypeViewController::create();
        screen->setTypeID(kind);
        screen->setFlag(0);
        push(screen);
        return screen;
    }

    // A call without parameters still adds a null value, so index n here belongs to call n.
    std::vector<fnd::Value> sent(const std::string& method) const
    {
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(method))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    // Succeeds on count or more, so a test that forbids extra calls has to compare the exact
    // number afterwards. Dropped calls count too. Reaching the count says nothing about the reply,
    // which is why settle() usually follows.
    bool waitFor(const std::string& method, std::size_t count)
    {
        return testing_support::runUntil([&] { return service.requestsFor(method).size() >= count; });
    }

    // Lets a call on the worker come back and be applied.
    static void settle() { testing_support::runUntilQuiet(0.3); }

    static fnd::Value window(const char* begin, const char* end, const char* cityCode = "2000000000")
    {
        return {{"keyWord", ""}, {"cityCode", cityCode}, {"beginIndex", begin}, {"endIndex", end}};
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // Held by page() and the detail handler while they answer. It is not recursive, so a test that
    // takes it must let go before it waits for a reply.
    std::mutex mutex;
    long long count = 20;
    long long overlap = 0;
    int failNext = 0;
    double delay = 0;
    fnd::Value detail = fnd::Value::object();
};

TEST_F(CampusList, JobFairKindLoadsAfterTheStatusAndOpensTheFair)
{
    auto screen = openList(3);
    EXPECT_EQ(screen->title(), "招聘会");
    EXPECT_FALSE(screen->segment());
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    ASSERT_EQ(sent("/like/subCampustalkMsg").size(), 1u);
    EXPECT_EQ(sent("/like/subCampustalkMsg")[0], (fnd::Value{{"userId", "1001"}}));
    EXPECT_EQ(sent("/recruit/search")[0], window("1", "20"));
    ASSERT_EQ(screen->list().size(), 20u);
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 20);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, 0}), 70);
    // Index paths are section, then row, both from 0. This is the second fair: 第2场, with id 880100
    // + 2.
    auto cell = std::dynamic_pointer_cast<CampusTalkCell>(screen->table()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLab()->text(), "第2场");
    EXPECT_EQ(cell->timeLab()->text(), "时间：2015-03-12  周四  14:00");
    EXPECT_EQ(cell->locationLab()->text(), "地点：北京  清华大学");
    EXPECT_TRUE(alerts().empty());

    // Two quick taps open one detail, with the fair's id as text.
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 1});
    // This tap goes to another row. Were it let through, the top screen would carry 880103 and the
    // stack would hold four screens instead of the root, the list and one detail.
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 2});
    auto detail = std::dynamic_pointer_cast<JobFairDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->recruitId(), "880102");
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(CampusList, FirstPageFollowsAFailedOrUnreadableStatus)
{
    const std::pair<const char*, Reply> statuses[] = {{"dropped", Reply::dropConnection()},
                                                      {"not JSON", Reply::raw("<html>busy</html>")},
                                                      {"refused", Reply::envelope(5000, "busy")}};
    for (const auto& [name, status] : statuses) {
        SCOPED_TRACE(name);
        // Each round needs an empty record of calls, otherwise the search of the round before
        // would satisfy the wait at once. Registering the status path again replaces its handler.
        service.clearRequests();
        service.on("/like/subCampustalkMsg", status);
        showRoot(ui::ViewController::create());
        auto screen = openList(3);
        ASSERT_TRUE(waitFor("/recruit/search", 1));
        settle();
        EXPECT_EQ(screen->list().size(), 20u);
    }
}

TEST_F(CampusList, SwitchTurnsTalksIntoFairsAndBack)
{
    auto screen = openList(0);
    ASSERT_TRUE(screen->segment());
    EXPECT_EQ(screen->title(), std::nullopt);
    ASSERT_TRUE(waitFor("/campusTalk/search", 1));
    settle();
    EXPECT_EQ(sent("/campusTalk/search")[0], window("1", "20"));
    EXPECT_EQ(screen->list().size(), 20u);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, 0}), 75);

    screen->segment()->setSelectedSegmentIndex(1);
    // The handler takes the kind from the switch, so the index is moved first: 1 gives kind 3, 0
    // gives kind 0.
    screen->segmentChange();
    EXPECT_EQ(screen->typeID(), 3);
    // Read before any waiting: the talks have to go in the same call that changes the kind, or
    // they would stand there as fairs until the reply comes.
    EXPECT_TRUE(screen->list().empty()) << "emptied at once";
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    EXPECT_EQ(sent("/recruit/search")[0], window("1", "20"));
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, 0}), 70);

    screen->segment()->setSelectedSegmentIndex(0);
    screen->segmentChange();
    ASSERT_TRUE(waitFor("/campusTalk/search", 2));
    settle();
    EXPECT_EQ(sent("/campusTalk/search")[1], window("1", "20"));
    EXPECT_EQ(screen->typeID(), 0);

    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 0});
    auto talk = std::dynamic_pointer_cast<CampusTalkViewController>(top());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->campusTalkID(), "880101");
    EXPECT_EQ(talk->campusTalkTitle(), "第1场");
}

TEST_F(CampusList, PostingKindsPageFromZeroAndDropRepeatedRows)
{
    const struct {
        int kind;
        const char* method;
        const char* keyKey;
        const char* cityKey;
        const char* jobType;
    } kinds[] = {{1, "/partTime/search", "partTimeKey", "partTimeCity", "1"}, {2, "/intern/search", "internKey", "internCity", "2"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.method);
        count = 40;
        overlap = 0;
        service.clearRequests();
        showRoot(ui::ViewController::create());
        auto screen = openList(kind.kind);
        ASSERT_TRUE(waitFor(kind.method, 1));
        settle();
        // Postings count the start from 0 and leave it out, so 0 to 20 is the first page and 20 to
        // 40 the second. Each kind has its own keyword and city keys.
        EXPECT_EQ(sent(kind.method)[0], (fnd::Value{{kind.keyKey, ""}, {kind.cityKey, "2000000000"}, {"beginIndex", "0"},
                                                    {"endIndex", "20"}, {"jobType", kind.jobType}}));
        ASSERT_EQ(screen->list().size(), 20u);
        // The next page repeats the last row of the first one.
        overlap = 1;
        screen->BdhDtmIShZYWTJbd();
        ASSERT_TRUE(waitFor(kind.method, 2));
        settle();
        EXPECT_EQ(sent(kind.method)[1]["beginIndex"], "20");
        EXPECT_EQ(sent(kind.method)[1]["endIndex"], "40");
        // Page two brings ids 880120 to 880139, and 880120 is already listed. The names differ,
        // 第20场 and 第21场, so only the id reveals the repeat: 20 + 20 - 1 = 39.
        EXPECT_EQ(screen->list().size(), 39u);
        auto cell = std::dynamic_pointer_cast<PartTimeCell>(screen->table()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->JobNameLab()->text(), "第1场");
        screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 3});
        auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top());
        ASSERT_TRUE(posting);
        EXPECT_EQ(posting->typeID(), kind.kind);
        EXPECT_EQ(posting->JobID(), "880104");
    }
}

TEST_F(CampusList, UnknownKindListsNothing)
{
    auto screen = openList(4);
    // No list call is expected for kind 4, so the test waits for the status and then for quiet
    // before it counts.
    ASSERT_TRUE(waitFor("/like/subCampustalkMsg", 1));
    settle();
    EXPECT_TRUE(screen->list().empty());
    ASSERT_TRUE(screen->tips());
    EXPECT_FALSE(screen->tips()->isHidden());
    EXPECT_EQ(screen->tips()->frame(), (gfx::Rect{45, 100, 230, 174}));
    EXPECT_EQ(service.requestCount(), 1u) << "only the status";
}

TEST_F(CampusList, WindowMovesOnlyPastRowsAndFailuresKeepTheList)
{
    auto screen = openList(3);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    ASSERT_EQ(screen->list().size(), 20u);

    // A pull while a page loads sends nothing more.
    delay = 0.5;
    // The reply is held back for half a second, so the second pull falls into the first one's load
    // and must be ignored. With 20 fairs the window 21 to 40 comes back empty.
    screen->BdhDtmIShZYWTJbd();
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 2));
    testing_support::runUntil([&] { return !screen->window().loading(); });
    delay = 0;
    EXPECT_EQ(service.requestsFor("/recruit/search").size(), 2u);
    EXPECT_EQ(sent("/recruit/search")[1], window("21", "40"));
    EXPECT_EQ(screen->list().size(), 20u) << "an empty page adds nothing";

    // An empty page does not move the window, so this pull asks for 21 to 40 again and could find
    // fairs added in the meantime.
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 3));
    settle();
    EXPECT_EQ(sent("/recruit/search")[2], window("21", "40")) << "the same window again";

    failNext = 1;
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 4));
    settle();
    // Alerts read as title / message. A lost page reports the network and leaves the loaded rows
    // in place.
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_EQ(screen->list().size(), 20u);
    // The picture may not have been created yet, so null counts as hidden.
    EXPECT_TRUE(!screen->tips() || screen->tips()->isHidden());
}

TEST_F(CampusList, FailedFirstPageAlertsWithoutTheEmptyPicture)
{
    failNext = 1;
    auto screen = openList(3);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_TRUE(!screen->tips() || screen->tips()->isHidden());

    // A city that has nothing shows the picture and stops the table scrolling.
    count = 0;
    // 全国 means no restriction: its code 9000000000 goes out as an empty cityCode.
    screen->setSelectCityWithNar({{"cityName", "全国"}, {"cityCode", "9000000000"}});
    ASSERT_TRUE(waitFor("/recruit/search", 2));
    settle();
    EXPECT_EQ(sent("/recruit/search")[1], window("1", "20", ""));
    ASSERT_TRUE(screen->tips());
    EXPECT_FALSE(screen->tips()->isHidden());
    EXPECT_FALSE(screen->table()->isScrollEnabled());
    count = 20;
    screen->searchBtnEvent();
    // Hidden as soon as the search starts; the second check makes sure it stays hidden once rows
    // have come.
    EXPECT_TRUE(screen->tips()->isHidden());
    ASSERT_TRUE(waitFor("/recruit/search", 3));
    settle();
    EXPECT_TRUE(screen->tips()->isHidden());
    EXPECT_TRUE(screen->table()->isScrollEnabled());
}

TEST_F(CampusList, ChosenCityNamesTheButtonAndTheRequests)
{
    auto screen = openList(3);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    const struct {
        const char* name;
        const char* code;
        const char* shown;
        const char* sent;
    } cities[] = {{"全国", "9000000000", "全国", ""},
                  {"内蒙古自治区", "1500000000", "内蒙古...", "1500000000"},
                  {"黑龙江省", "2300000000", "黑龙江省", "2300000000"}};
    std::size_t asked = 1;
    for (const auto& city : cities) {
        SCOPED_TRACE(city.name);
        screen->setSelectCityWithNar({{"cityName", city.name}, {"cityCode", city.code}});
        ASSERT_TRUE(waitFor("/recruit/search", ++asked));
        settle();
        EXPECT_EQ(sent("/recruit/search").back(), window("1", "20", city.sent));
        auto button = std::dynamic_pointer_cast<CommonSelectBtn>(screen->rightBtn());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->titleLa()->text(), city.shown);
        // Only the button gets the shortened name. The shared user data keeps the full one, so no
        // other screen reads 内蒙古... as a city.
        EXPECT_EQ(UserDataManager::sharedUserDataManager()->selectCityData()["cityName"], city.name);
    }
    screen->selectCityButtonEvent();
    EXPECT_EQ(screen->flag(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<CityPageViewController>(top()));
}

TEST_F(CampusList, RegionFollowAsksForSignInFirst)
{
    auto screen = openList(3);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    // Removing the stored user record signs the user out. It happens after the first page has been
    // asked for, so the opening itself still runs signed in.
    Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey);
    screen->BookBtmClick();
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
}

TEST_F(CampusList, SignedInRegionFollowOpensOnTheListsRegionOrTheWholeCountry)
{
    std::filesystem::copy_file(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
                               testing_support::packageDir() / "CityCode.plist");
    auto screen = openList(3);
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    // The follow screen takes over the list's region if it is a known one. 1234567890 is not, so
    // name and code fall back together to 全国 and 9000000000; keeping just one of them would show
    // one region and follow another.
    const struct {
        const char* name;
        const char* code;
        const char* caredName;
        const char* caredCode;
    } cases[] = {{"黑龙江省", "2300000000", "黑龙江省", "2300000000"},
                 {"全国", "9000000000", "全国", "9000000000"},
                 {"未知地区", "1234567890", "全国", "9000000000"}};
    std::size_t asked = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->setSelectCityWithNar({{"cityName", c.name}, {"cityCode", c.code}});
        ASSERT_TRUE(waitFor("/recruit/search", ++asked));
        settle();
        screen->BookBtmClick();
        auto follow = std::dynamic_pointer_cast<JobTypeSubCityViewController>(top());
        ASSERT_TRUE(follow);
        EXPECT_EQ(follow->careCityName(), c.caredName);
        EXPECT_EQ(follow->cityCode(), c.caredCode);
        navigation->popViewController(false);
        settle();
    }
}

// The job-fair search list.
class JobFairList : public CampusList {
protected:
    std::shared_ptr<JobFairsViewController> openFairs()
    {
        auto screen = push(JobFairsViewController::create());
        return screen;
    }

    fnd::Value search(const char* begin, const char* end, const char* keyWord = "", const char* city = "2000000000")
    {
        return {{"keyWord", keyWord}, {"cityCode", city}, {"startDate", ""}, {"beginIndex", begin}, {"endIndex", end}};
    }
};

TEST_F(JobFairList, PagesUntilAnEmptyPageThenSearchesAfresh)
{
    count = 40;
    auto screen = openFairs();
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    EXPECT_EQ(sent("/recruit/search")[0], search("1", "20"));
    EXPECT_EQ(screen->list().size(), 20u);
    EXPECT_TRUE(screen->tips()->isHidden());
    auto cell = screen->table()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // The time label of this screen's cells is found by its tag, 1001, and shows the start as
    // delivered, without the weekday that JobTypeViewController adds.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1001))->text(),
              "举办时间：2015-03-12 14:00:00");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "job-fair-list.png");

    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 2));
    settle();
    EXPECT_EQ(sent("/recruit/search")[1], search("21", "40"));
    EXPECT_EQ(screen->list().size(), 40u);
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 3));
    settle();
    EXPECT_EQ(sent("/recruit/search")[2], search("41", "60"));
    // Rows 41 to 60 do not exist with count 40, so the third page is empty and pageIndex becomes
    // -1, the mark for the end. JobTypeViewController asks for the same window again in that case;
    // this screen ignores further pulls until a new search.
    EXPECT_EQ(screen->pageIndex(), -1);
    screen->BdhDtmIShZYWTJbd();
    // Nothing should arrive, so there is no count to wait for; the quiet period gives an unwanted
    // call time to show up.
    settle();
    EXPECT_EQ(service.requestsFor("/recruit/search").size(), 3u) << "no paging past the end";

    ASSERT_TRUE(ui::Driver::typeText(*screen->keyField(), "清华"));
    // Return starts a new search, which has to undo the -1, empty the list and begin at 1 to 20
    // again. Rows kept from before would make the size 60 instead of 20.
    ui::Driver::pressReturn();
    ASSERT_TRUE(waitFor("/recruit/search", 4));
    settle();
    EXPECT_EQ(sent("/recruit/search")[3], search("1", "20", "清华"));
    EXPECT_EQ(screen->list().size(), 20u);
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor("/recruit/search", 5));
    EXPECT_EQ(sent("/recruit/search")[4], search("21", "40", "清华"));
    settle();

    // A new city restarts the window but keeps the typed keyword.
    screen->setSelectCityWithNar({{"cityName", "全国"}, {"cityCode", "9000000000"}});
    ASSERT_TRUE(waitFor("/recruit/search", 6));
    settle();
    EXPECT_EQ(sent("/recruit/search")[5], search("1", "20", "清华", ""));
}

TEST_F(JobFairList, EmptyAndFailedSearchesAndOneDetailPerTap)
{
    failNext = 1;
    auto screen = openFairs();
    ASSERT_TRUE(waitFor("/recruit/search", 1));
    settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_TRUE(screen->tips()->isHidden()) << "a failure is not an empty result";

    count = 0;
    screen->searchBtnEvent();
    ASSERT_TRUE(waitFor("/recruit/search", 2));
    settle();
    EXPECT_FALSE(screen->tips()->isHidden());
    EXPECT_NEAR(screen->tips()->frame().midX(), 160, 0.5);

    count = 20;
    screen->searchBtnEvent();
    ASSERT_TRUE(waitFor("/recruit/search", 3));
    settle();
    EXPECT_TRUE(screen->tips()->isHidden());
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 4});
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), {0, 5});
    auto detail = std::dynamic_pointer_cast<JobFairDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->recruitId(), "880105");
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

// The job-fair detail.
class JobFairDetail : public CampusList {
protected:
    // The record is put in place before the screen asks for it. isCollected is the text 1 or 0 and
    // decides the state of the favourite button.
    std::shared_ptr<JobFairDetailViewController> openDetail(const char* collected, const char* address = "体育馆")
    {
        {
            // The inner braces release the lock before the push. The handler takes the same mutex
            // to answer, so holding it while loaded() waits would leave the request without a
            // reply.
            std::lock_guard lock(mutex);
            detail = {{"recruitId", "880101"}, {"recruitName", "春季双选会"}, {"source", "就业中心"},
                      {"startTime", "2015-03-12 14:00:00"}, {"address", address}, {"entName", "就业中心"},
                      {"linkMan", "王老师"}, {"cityName", "北京"}, {"telephone", "010-1"},
                      {"recruitDesc", "详情文字"}, {"isCollected", collected}};
        }
        auto screen = JobFairDetailViewController::create();
        screen->setRecruitId("880101");
        push(screen);
        loaded(*screen);
        return screen;
    }

    void loaded(JobFairDetailViewController& screen)
    {
        testing_support::runUntil([&] { return screen.scrollView() && screen.btnCollect()->isEnabled(); });
    }

    std::string collectTitle(const JobFairDetailViewController& screen) const
    {
        return screen.btnCollect()->titleForState(ui::ControlState::Normal).value_or("");
    }

    // The value label of a caption: the label that follows it on the page.
    std::shared_ptr<ui::Label> valueAfter(const JobFairDetailViewController& screen, const std::string& caption) const
    {
        const auto& views = screen.scrollView()->subviews();
        // Stopping at i + 1 keeps views[i + 1] in range, also with no subviews, where size() - 1
        // would wrap round. A missing caption, or one followed by something other than a label,
        // gives null.
        for (std::size_t i = 0; i + 1 < views.size(); ++i) {
            auto label = std::dynamic_pointer_cast<ui::Label>(views[i]);
            if (label && label->text() == caption)
                return std::dynamic_pointer_cast<ui::Label>(views[i + 1]);
        }
        return nullptr;
    }
};

TEST_F(JobFairDetail, FavouriteFollowsTheDetailBothWays)
{
    auto screen = openDetail("1");
    EXPECT_EQ(sent("/recruit/detail").at(0), (fnd::Value{{"recruitId", "880101"}, {"userId", "1001"}}));
    EXPECT_EQ(collectTitle(*screen), "已收藏");
    EXPECT_EQ(screen->btnCollect()->backgroundColor(), gfx::Color::fromRgb255(210, 210, 210));

    ui::Driver::tap(*screen->btnCollect());
    EXPECT_FALSE(screen->btnCollect()->isEnabled()) << "no taps while the call runs";
    ASSERT_TRUE(waitFor("/partTime/cancle", 1));
    settle();
    // Removal sends the fair's id as jobId together with jobType 3, the kind number of fairs.
    // Adding goes to a path for fairs and sends no type.
    EXPECT_EQ(sent("/partTime/cancle")[0], (fnd::Value{{"jobId", "880101"}, {"userId", "1001"}, {"jobType", "3"}}));
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 取消收藏成功"});
    EXPECT_EQ(collectTitle(*screen), "收藏");
    EXPECT_EQ(screen->btnCollect()->backgroundColor(), gfx::Color::fromRgb255(158, 166, 180));
    ui::Driver::pressAlertButton("确定");

    screen->btnColloectDidselect();
    ASSERT_TRUE(waitFor("/recruit/collect", 1));
    settle();
    EXPECT_EQ(sent("/recruit/collect")[0], (fnd::Value{{"recruitId", "880101"}, {"userId", "1001"}}));
    EXPECT_EQ(alerts().back(), "正确 / 收藏成功");
    EXPECT_EQ(collectTitle(*screen), "已收藏");
    ui::Driver::pressAlertButton("确定");

    // Removed elsewhere: the next appearance's detail says so.
    {
        std::lock_guard lock(mutex);
        detail["isCollected"] = "0";
    }
    // Called directly in place of a new appearance. It asks for the detail again, and the button
    // follows the new record, not the state the taps left.
    screen->initControls();
    ASSERT_TRUE(waitFor("/recruit/detail", 2));
    settle();
    EXPECT_EQ(collectTitle(*screen), "收藏");
}

TEST_F(JobFairDetail, RefusedOrLostFavouriteKeepsTheButton)
{
    auto screen = openDetail("0");
    const std::pair<const char*, Reply> failures[] = {{"提示 / 已达上限", Reply::envelope(3001, "已达上限")},
                                                      {"提示 / 请检查网络连接！", Reply::dropConnection()},
                                                      {"提示 / 请检查网络连接！", Reply::raw("oops")}};
    std::size_t asked = 0;
    for (const auto& [alert, reply] : failures) {
        SCOPED_TRACE(alert);
        // A refusal shows the service's own message, while a lost and an unreadable reply both
        // show the network message. In all three cases the button keeps 收藏, since the service has
        // stored nothing.
        service.on("/recruit/collect", reply);
        screen->btnColloectDidselect();
        ASSERT_TRUE(waitFor("/recruit/collect", ++asked));
        settle();
        EXPECT_EQ(alerts().back(), alert);
        EXPECT_EQ(collectTitle(*screen), "收藏");
        ui::Driver::pressAlertButton("确定");
    }
}

TEST_F(JobFairDetail, PageKeepsALineForAnEmptyValue)
{
    auto screen = openDetail("0", "");
    auto address = valueAfter(*screen, "举办地点:");
    auto host = valueAfter(*screen, "举办时间:");
    ASSERT_TRUE(address && host);
    // An empty value becomes a single space, which gives the label the height of a line; the next
    // row is placed 8 below that label's lower edge.
    EXPECT_EQ(address->text(), " ");
    EXPECT_GT(address->frame().height(), 10);
    auto next = valueAfter(*screen, "招聘会主办:");
    ASSERT_TRUE(next);
    EXPECT_NEAR(next->frame().minY(), address->frame().maxY() + 8, 0.01) << "the next row one line lower";
    EXPECT_EQ(valueAfter(*screen, "联系人:")->text(), "王老师");
    EXPECT_EQ(screen->descView()->text(), "详情文字");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "job-fair-detail.png");
}

TEST_F(JobFairDetail, ShareHandsTheReadyTextOnlyAfterADetail)
{
    service.on("/recruit/detail", Reply::dropConnection());
    auto screen = JobFairDetailViewController::create();
    screen->setRecruitId("880101");
    push(screen);
    ASSERT_TRUE(waitFor("/recruit/detail", 1));
    settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    EXPECT_FALSE(screen->btnCollect()->isEnabled()) << "no favourite before a detail";
    ui::Driver::pressAlertButton("确定");
    // Sharing works without a detail too, but then hands over an empty text. The picture of the
    // screen has been saved by the time the share screen is up.
    screen->rightNavItemClicked();
    auto share = std::dynamic_pointer_cast<ShareViewController>(top());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->sharContent(), "");
    EXPECT_EQ(share->key(), "CLIENT_SHARE_COMPUS");
    EXPECT_EQ(share->isUpLoadImage(), 1);
    EXPECT_EQ(share->flag(), 1);
    EXPECT_EQ(share->ifUserId(), 1);
    EXPECT_TRUE(std::filesystem::exists(Common::GetScrrenPath()));

    showRoot(ui::ViewController::create());
    // The dropped reply above replaced the handler from SetUp, so it is registered again for the
    // second half.
    service.on("/recruit/detail", [this](const loopback::ReceivedRequest&) {
        std::lock_guard lock(mutex);
        return Reply::success(detail);
    });
    auto shown = openDetail("0");
    shown->rightNavItemClicked();
    share = std::dynamic_pointer_cast<ShareViewController>(top());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->sharContent(), "<北京>春季双选会");
}

TEST_F(JobFairDetail, SignedOutFavouriteOpensSignInAndSendsNothing)
{
    auto screen = openDetail("0");
    // Signed out only once the detail is there, so the button is usable and the sign-in screen
    // comes from the tap alone.
    Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey);
    screen->btnColloectDidselect();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_TRUE(service.requestsFor("/recruit/collect").empty());
    EXPECT_TRUE(service.requestsFor("/partTime/cancle").empty());
}

} // namespace
