/*
 * Drives the older job search from the form to the result list and on to a job's detail, against a
 * loopback service that records each request. The form tests check the keyword limit, the row
 * choices and the parameters the search button sends. The list tests replace the service's reply
 * between pulls of the footer and compare the windows asked for, written as "begin-end", with the
 * rows held. Replies arrive asynchronously, so a test has to wait or settle before it reads the
 * screen.
 */
#include "core/CommonBackBtn.h"
#include "home/MainViewController.h"
#include "jobs/JobDetailViewController.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "core/UserDataManager.h"
#include "search/CityPageViewController.h"
#include "search/JobSearchResultCell.h"
#include "search/JobSearchResultViewController.h"
#include "search/JobSearchViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "tools/loopback/Reply.h"
#include "views/SelectViewController.h"

using loopback::Reply;

namespace {

// Ids and names both carry the running number, so a row can be traced to its page: item 21 is job
// 5021, named 软件工程师21.
fnd::Value formJobItems(int from, int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = from; i < from + count; ++i)
        list.push_back({ { "jobId", 5000 + i }, { "jobName", "软件工程师" + std::to_string(i) },
                         { "entName", "云启科技" }, { "address", "重庆市渝北区" }, { "updateTime", "12-13" } });
    return list;
}

// A count of 0 gives a successful reply with an empty list, which the list treats differently from
// a failure.
Reply formPage(int from, int count)
{
    return Reply::success({ { "jobList", formJobItems(from, count) } });
}

class JobSearchFormTest : public PostingFixture {
public:
    // The table cases reach the fixture through a reference.
    using PostingFixture::top;
    using ScreenFixture::navigation;

    void SetUp() override
    {
        // The base comes first, then the files the form and the list read are copied into the
        // package directory, before any screen is created.
        PostingFixture::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        for (const char* name : { "CityCode.plist", "UpdateTime.plist", "WorkNature.plist", "btn_blue_loginOn.png",
                                  "btn_blue_on.png", "arrow_moreon.png" })
            fnd::FileManager::defaultManager().copyItem(resources / name, testing_support::packageDir() / name);
        // Answers for the detail screen that a row tap opens; these tests look only at how that
        // screen is reached.
        service.on("/job/detail", Reply::envelope(4004, "不存在"));
        service.on("/job/iscollect", Reply::success(fnd::Value::object()));
    }

    // Keeps the screen in `form`, so that the callbacks of the table cases can reach it through
    // the fixture.
    std::shared_ptr<JobSearchViewController> openForm()
    {
        form = push(JobSearchViewController::create());
        return form;
    }

    // Opens a result list for `params` and waits for its first page.
    std::shared_ptr<JobSearchResultViewController> openResults(fnd::Value params = defaultParams())
    {
        results = JobSearchResultViewController::create();
        // The parameters must be set before the push, because showing the list starts the first
        // request.
        results->setSearchParams(std::move(params));
        push(results);
        // Both conditions are needed: before the request goes out the overlay may not be up yet,
        // and its absence alone would look like a finished load.
        EXPECT_TRUE(waitFor([&] { return !sent("/job/search").empty() && !results->HUD()->isShowing(); }));
        settle();
        return results;
    }

    // The parameters of the first window with nothing chosen: every code is an empty string and
    // the range is 0 to 20. The form test also uses them as the expected request, so the keyword
    // typed there has to be "java".
    static fnd::Value defaultParams()
    {
        return { { "keyWord", "java" }, { "cityCode", "" }, { "industryCode", "" }, { "entTypeCode", "" },
                 { "entScale", "" }, { "updateTime", "" }, { "beginIndex", "0" }, { "endIndex", "20" } };
    }

    // Pulls the footer up and lets the reply (if any) come.
    void pull()
    {
        // Settles instead of waiting for a request, because several tests pull when none may be
        // sent.
        results->footer()->beginRefreshing();
        settle();
    }

    // Lists the windows in the order they were asked, so a repeated or skipped one shows up as a
    // wrong entry.
    std::vector<std::string> windows() const
    {
        std::vector<std::string> asked;
        for (const auto& request : sent("/job/search"))
            asked.push_back(fnd::stringValue((*request.parameter)["beginIndex"]) + "-"
                            + fnd::stringValue((*request.parameter)["endIndex"]));
        return asked;
    }

    std::shared_ptr<JobSearchViewController> form;
    std::shared_ptr<JobSearchResultViewController> results;
};

// The limit is 20 UTF-16 units, and an edit that would pass it is refused as a whole, not cut to
// fit. Ten characters plus a paste of eleven stay at ten. The emoji counts as two units, so 19 + 2
// = 21 is refused although it looks like a twentieth character.
TEST_F(JobSearchFormTest, TheKeywordTakesTwentyCharactersAndRefusesAWholeEditBeyond)
{
    const struct Case {
        const char* name;
        std::string before;
        std::string typed;
        bool paste;
        std::string after;
    } cases[] = {
        { "typed up to twenty", "", "一二三四五六七八九十abcdefghij", false, "一二三四五六七八九十abcdefghij" },
        { "a 21st typed", "一二三四五六七八九十abcdefghij", "k", false, "一二三四五六七八九十abcdefghij" },
        { "a paste reaching twenty", "abcdefghij", "0123456789", true, "abcdefghij0123456789" },
        { "a paste passing twenty", "abcdefghij", "0123456789x", true, "abcdefghij" },
        { "a character of two UTF-16 units at 19", "abcdefghijklmnopqrs", "😀", true, "abcdefghijklmnopqrs" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so the form starts with no text and no screens left from the
        // case before.
        showRoot(ui::ViewController::create());
        openForm();
        auto& field = *form->keyField();
        field.setText(c.before);
        ASSERT_TRUE(field.becomeFirstResponder());
        // Puts the caret at the end, in UTF-16 units as the field counts them, so the new text is
        // appended to `before`.
        field.setSelectedRange({ fnd::utf16Length(c.before), 0 });
        // insertText hands over the whole string as one edit, which is how a paste reaches the
        // limit check.
        if (c.paste)
            field.insertText(c.typed);
        else
            ui::Driver::typeText(c.typed);
        EXPECT_EQ(field.text(), c.after);
    }
    // Return only puts the keyboard away.
    EXPECT_TRUE(ui::Driver::pressReturn());
    testing_support::runUntilIdle();
    EXPECT_FALSE(form->keyField()->isFirstResponder());
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_TRUE(sent("/job/search").empty());
}

// Each case states only the keys that differ from the defaults, but the whole request is compared,
// so an unexpected key or value fails too. The whole country's code shows 全国 and is sent as an
// empty cityCode, exactly as when no city is selected.
TEST_F(JobSearchFormTest, SearchSendsTheKeywordAndTheRowCodes)
{
    const struct Case {
        const char* name;
        fnd::Value selectedCity;
        std::function<void(JobSearchFormTest&)> choose;
        std::string cityValue;
        fnd::Value expected; // the keys that differ from the defaults
    } cases[] = {
        { "defaults without a city", nullptr, nullptr, "全国", fnd::Value::object() },
        { "the selected city", { { "cityCode", "1501000000" } }, nullptr, "内蒙古自治区呼和浩特市",
          { { "cityCode", "1501000000" } } },
        { "the whole country", { { "cityCode", "9000000000" } }, nullptr, "全国", fnd::Value::object() },
        { "a city answer", nullptr,
          [](JobSearchFormTest& t) {
              // Tapping the city row must open the city page in its choosing mode, with the form
              // as the receiver of the answer.
              ASSERT_TRUE(ui::ControllerDriver::tapRow(*t.form->tableView(), ui::IndexPath::forRow(0, 0)));
              testing_support::runUntilIdle();
              auto picker = std::dynamic_pointer_cast<CityPageViewController>(t.top());
              ASSERT_TRUE(picker);
              EXPECT_TRUE(picker->isSelectLevel());
              EXPECT_EQ(picker->touchdelegate(), t.form);
              // The answer is given to the form directly, in place of a tap in the city page, and
              // the page is then popped. The row shows 北京市朝阳区 although the answer's name is only
              // 朝阳区.
              t.form->setSelectCityWithNar({ { "cityCode", "2001050000" }, { "cityName", "朝阳区" } });
              t.navigation->popViewController(false);
          },
          "北京市朝阳区", { { "cityCode", "2001050000" } } },
        { "a chosen code and an any entry", nullptr,
          [](JobSearchFormTest& t) {
              // Opens the list of one form row, taps the entry with the given code and leaves.
              // Searching by code keeps the case independent of the order of entries, and a code
              // that is not in the list fails the test.
              auto choose = [&t](int row, const std::string& code) {
                  ASSERT_TRUE(ui::ControllerDriver::tapRow(*t.form->tableView(), ui::IndexPath::forRow(row, 0)));
                  testing_support::runUntilIdle();
                  auto list = std::dynamic_pointer_cast<SelectViewController>(t.top());
                  ASSERT_TRUE(list);
                  // The index in userInfo names the form row the list was opened for.
                  EXPECT_EQ(list->userInfo(), (fnd::Value { { "index", row } }));
                  EXPECT_EQ(list->title(), fnd::stringValue(t.form->moreCellArray()[row]["title"]));
                  const auto& rows = list->menuList();
                  for (std::size_t i = 0; i < rows.size(); ++i) {
                      if (fnd::stringValue(rows[i]["code"]) == code) {
                          ASSERT_TRUE(ui::ControllerDriver::tapRow(*list->tableView(),
                                                                   ui::IndexPath::forRow(static_cast<int>(i), 0)));
                          testing_support::runUntilIdle();
                          return;
                      }
                  }
                  FAIL() << "no row of code " << code;
              };
              choose(3, "3");
              // The any entry has code "0" and shows 不限, but the request carries an empty
              // updateTime for it. That is why only entScale is listed as different.
              choose(4, "0");
              EXPECT_EQ(t.form->moreCellArray()[3]["value"], "150-500人");
              EXPECT_EQ(t.form->moreCellArray()[4]["value"], "不限");
          },
          "全国", { { "entScale", "3" } } },
    };
    service.on("/job/search", formPage(0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form opens, since the city row takes its first value from here. A null
        // also clears the city of the case before.
        UserDataManager::sharedUserDataManager()->setSelectCityData(c.selectedCity);
        showRoot(ui::ViewController::create());
        openForm();
        ui::Driver::typeText(*form->keyField(), "java");
        if (c.choose)
            c.choose(*this);
        ASSERT_EQ(top(), form);
        EXPECT_EQ(form->moreCellArray()[0]["value"], c.cityValue);
        EXPECT_TRUE(showsText(c.cityValue));
        // Drops earlier requests, so the wait below can only be met by the search this tap starts.
        service.clearRequests();
        ui::Driver::tap(*form->searchBtn());
        testing_support::runUntilIdle();
        auto list = std::dynamic_pointer_cast<JobSearchResultViewController>(top());
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        ASSERT_TRUE(waitFor([&] { return !sent("/job/search").empty(); }));
        // Starts from the defaults and overwrites the keys named by the case.
        fnd::Value expected = defaultParams();
        expected.update(c.expected);
        EXPECT_EQ(lastParameter("/job/search"), expected);
        // Lets the reply be handled before the next case replaces the root.
        settle();
    }
}

// Going home pops to the home screen found in the stack, skipping what lies above it, and does
// nothing if there is none.
TEST_F(JobSearchFormTest, HomeGoesBackToTheFirstHomeScreenOfTheStack)
{
    showRoot(ui::ViewController::create());
    auto home = MainViewController::create();
    auto between = ui::ViewController::create();
    // The stack becomes root, home, between, and the form goes on top. A plain back would end at
    // `between`, so landing on `home` shows that the button looks for the home screen.
    navigation->setViewControllers({ navigation->topViewController(), home, between }, false);
    openForm();
    ui::Driver::tap(*form->backBtn());
    testing_support::runUntilIdle();
    EXPECT_EQ(top(), home);

    showRoot(ui::ViewController::create());
    openForm();
    ui::Driver::tap(*form->backBtn());
    testing_support::runUntilIdle();
    EXPECT_EQ(top(), form) << "no home screen: the button does nothing";
}

// The window moves on by 20 for each page answered, not by the rows received: after 25 rows the
// next request is 40-60. A short page does not end paging. An empty later page sets pageIndex to
// -1, and from then on a pull sends nothing.
TEST_F(JobSearchFormTest, ResultPagesAdvanceUntilAnEmptyPageThenPullsEndWithoutARequest)
{
    service.on("/job/search", formPage(0, 20));
    openResults();
    EXPECT_EQ(results->jobSearchResultList().size(), 20u);
    EXPECT_TRUE(results->tips()->isHidden());
    // The reply is replaced before the pull, because the service gives whatever is registered when
    // the request arrives.
    service.on("/job/search", formPage(20, 5));
    pull();
    EXPECT_EQ(results->jobSearchResultList().size(), 25u);
    EXPECT_FALSE(results->footer()->isRefreshing());
    service.on("/job/search", formPage(0, 0));
    pull();
    EXPECT_EQ(results->pageIndex(), -1);
    EXPECT_EQ(windows(), (std::vector<std::string> { "0-20", "20-40", "40-60" })) << "a short page does not end";

    // A pull after the end still shows the footer for a moment: it is refreshing at 0.15 seconds
    // and has stopped by 0.25.
    results->footer()->beginRefreshing();
    testing_support::advance(0.15);
    EXPECT_TRUE(results->footer()->isRefreshing());
    testing_support::advance(0.1);
    EXPECT_FALSE(results->footer()->isRefreshing());
    settle();
    EXPECT_EQ(sent("/job/search").size(), 3u);
    EXPECT_EQ(results->jobSearchResultList().size(), 25u);
    EXPECT_FALSE(shownAlert());

    auto& table = *results->table();
    EXPECT_EQ(results->tableViewHeightForRowAtIndexPath(table, { 0, 0 }), 68);
    // Row 21 comes from the second page, so its name shows that pages are appended in order.
    auto cell = std::dynamic_pointer_cast<JobSearchResultCell>(results->tableViewCellForRowAtIndexPath(table, { 0, 21 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->jobName()->text(), "软件工程师21");
    EXPECT_EQ(cell->updateTime()->text(), "12-13");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "older-search-results.png");
}

// An empty first page shows the tip but does not end paging, unlike an empty later one. The next
// pull asks for 20-40, and its three rows are the whole list.
TEST_F(JobSearchFormTest, AnEmptyFirstPageShowsTheTipAndPagingGoesOn)
{
    service.on("/job/search", formPage(0, 0));
    openResults();
    EXPECT_FALSE(results->tips()->isHidden());
    EXPECT_TRUE(showsText("没有搜到工作~"));
    service.on("/job/search", formPage(20, 3));
    pull();
    EXPECT_EQ(windows(), (std::vector<std::string> { "0-20", "20-40" }));
    EXPECT_EQ(results->jobSearchResultList().size(), 3u);
}

// A failed request must not move the window on. The first case drops the connection and the second
// answers with an error envelope; both give the same network alert, and the next pull repeats the
// window.
TEST_F(JobSearchFormTest, AFailedPageShowsTheNetworkAlertAndAsksTheSameWindowAgain)
{
    const struct Case {
        const char* name;
        bool firstFails;
        std::vector<std::string> windows;
        std::size_t rows;
    } cases[] = {
        { "first page", true, { "0-20", "0-20" }, 20 },
        { "later page", false, { "0-20", "20-40", "20-40" }, 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.clearRequests();
        service.on("/job/search", c.firstFails ? Reply::dropConnection() : formPage(0, 20));
        openResults();
        if (!c.firstFails) {
            service.on("/job/search", Reply::envelope(5000, "系统繁忙"));
            pull();
        }
        // The alert is answered before pulling again; the result joins its title and message with
        // a slash.
        EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
        EXPECT_TRUE(results->tips()->isHidden()) << "a failure is no empty result";
        EXPECT_NE(results->pageIndex(), -1);
        // Numbers the new items from the rows already held, 0 or 20, so the retried page continues
        // the list and ends at 20 or 40 rows.
        service.on("/job/search", formPage(static_cast<int>(results->jobSearchResultList().size()), 20));
        pull();
        EXPECT_EQ(windows(), c.windows);
        EXPECT_EQ(results->jobSearchResultList().size(), c.rows);
    }
}

// The footer leaves the screen, but the list still hands it out, so pull can be called on it. It
// must then have no effect: no second window, and the loaded rows remain.
TEST_F(JobSearchFormTest, AMemoryWarningLetsTheFooterGo)
{
    service.on("/job/search", formPage(0, 20));
    openResults();
    ui::ViewController::sendMemoryWarning();
    EXPECT_FALSE(results->footer()->superview());
    pull();
    EXPECT_EQ(windows(), (std::vector<std::string> { "0-20" }));
    EXPECT_EQ(results->jobSearchResultList().size(), 20u) << "the rows stay";
}

// The reply is held back so that a pull falls into the first load. The footer must stop by itself,
// without a request then or after the first page has come.
TEST_F(JobSearchFormTest, APullWhileTheFirstPageLoadsSendsNothing)
{
    // Atomic, because the test sets it while the service's handler is reading it.
    std::atomic<bool> release { false };
    // An optional, so the hold can be ended in the middle of the test and not only at the end of
    // the scope.
    std::optional<testing_support::WorkHold> holding(std::in_place);
    service.on("/job/search", [&](const loopback::ReceivedRequest&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return formPage(0, 20);
    });
    results = JobSearchResultViewController::create();
    results->setSearchParams(defaultParams());
    push(results);
    ASSERT_TRUE(waitFor([&] { return sent("/job/search").size() == 1; }));
    EXPECT_TRUE(results->HUD()->isShowing());
    results->footer()->beginRefreshing();
    // The first page is still held back here, so the footer cannot have stopped because of its
    // arrival.
    settle(0.5);
    EXPECT_FALSE(results->footer()->isRefreshing());
    release = true;
    holding.reset();
    ASSERT_TRUE(waitFor([&] { return results->jobSearchResultList().size() == 20; }));
    settle();
    // Read only after the first page is in, to show that the pull was dropped and not saved up for
    // later.
    EXPECT_EQ(windows(), (std::vector<std::string> { "0-20" }));
}

// The id is read as an integer and passed on as text: 5000 gives "5000", while the word "abc" and
// a missing id both give "0" and still open the detail.
TEST_F(JobSearchFormTest, ARowOpensTheOlderDetailWithItsIdAsAnInteger)
{
    fnd::Value jobs = formJobItems(0, 3);
    jobs[1]["jobId"] = "abc";
    jobs[2].erase("jobId");
    service.on("/job/search", Reply::success({ { "jobList", jobs } }));
    openResults();
    const struct Case {
        int row;
        std::string jobId;
    } cases[] = { { 0, "5000" }, { 1, "0" }, { 2, "0" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*results->table(), ui::IndexPath::forRow(c.row, 0)));
        EXPECT_TRUE(results->HUD()->isShowing()) << "the overlay stands while the worker hands the id back";
        // The detail is pushed only after the worker has finished, so the test has to wait for it
        // to reach the top.
        ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<JobDetailViewController>(top()) != nullptr; }));
        auto detail = std::dynamic_pointer_cast<JobDetailViewController>(top());
        EXPECT_FALSE(results->HUD()->isShowing());
        EXPECT_EQ(detail->jobId(), c.jobId);
        EXPECT_EQ(detail->navigationTitle(), "搜索工作");
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        // Back to the list, so that the next case taps a row on the visible screen.
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(JobSearchFormTest, TheFormAsAPersonSeesIt)
{
    // A selected city makes the city row show a real name in place of 全国, which the list of
    // expected texts relies on.
    UserDataManager::sharedUserDataManager()->setSelectCityData({ { "cityCode", "2001050000" } });
    openForm();
    ui::Driver::typeText(*form->keyField(), "软件工程师");
    for (const char* text : { "搜工作", "首页", "城市", "北京市朝阳区", "行业", "企业性质", "企业规模", "更新时间", "搜索" })
        EXPECT_TRUE(showsText(text)) << text;
    testing_support::keepPicture(ui::Screen::main().snapshot(), "older-search-form.png");
}

} // namespace
