/*
 * Runs the resume overview against the loopback service. On appearing it asks /resume/existcheck
 * about the user, then shows its sections, shows a no-resume prompt with an add button on the bar,
 * or pushes an error page. Unless the check fails, the user record and the three lists are fetched
 * into the cache and the rows are rebuilt from it. Tests steer this by replacing a reply with
 * service.on and then making the overview appear again, usually by pushing and popping a plain
 * controller. The overlay's end marks the end of a load, so most checks wait for it.
 */
#include "account/EditViewController.h"
#include "account/UserLoginViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "resume/MyPageViewController.h"
#include "resume/PracticeViewController.h"
#include "resume/ResumeTipsViewController.h"
#include "resume/TeachViewController.h"
#include "resume/WorkViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <atomic>

namespace {

using loopback::Reply;

// The overview over the plain list screen, the demo user 7 signed in, and a service that has a
// resume and answers the reload with one entry per list.
class ResumeOverviewTest : public ResumeFixture {
protected:
    // The base SetUp has to run first: it starts the service and writes the client package that
    // the pictures below are copied into. The replies registered here are defaults, and a test
    // replaces one by calling service.on again for the same path.
    void SetUp() override
    {
        ResumeFixture::SetUp();
        const auto resources = std::filesystem::path(JOBCLIENT_RESOURCES_DIR);
        // The copies are flat: files from the "resume" folder land directly in the package
        // directory under their bare file names. Removing the target first makes room for the copy
        // when an earlier test left one.
        for (const auto& source : { resources / "WorkNature.plist", resources / "btn_blue.png",
                                    resources / "resume" / "ico_addjl.png", resources / "resume" / "ico_addjl2.png",
                                    resources / "resume" / "ico_errhead123x123.png" }) {
            fnd::FileManager::defaultManager().removeItem(testing_support::packageDir() / source.filename());
            fnd::FileManager::defaultManager().copyItem(source, testing_support::packageDir() / source.filename());
        }
        service.on("/resume/existcheck", Reply::success({ { "isExist", "1" } }));
        service.on("/join/getBaseInfo", Reply::success(user));
        service.on("/resume/edu/list", Reply::success(fnd::Value::array({ education })));
        // The practice reply wraps its array in a "list" member, unlike the education and work
        // replies, which are bare arrays.
        service.on("/resume/practice/list", Reply::success({ { "list", fnd::Value::array({ practice }) } }));
        service.on("/resume/work/list", Reply::success(fnd::Value::array({ work })));
    }

    // Returns once the overlay is gone, so the check and any reload it started are over. After a
    // failed check the returned overview is not the top screen, because the error page lies over
    // it. The wait uses EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<MyPageViewController> openOverview()
    {
        auto overview = open(MyPageViewController::create());
        EXPECT_TRUE(waitFor([&] { return !overview->HUD()->isShowing(); }));
        return overview;
    }

    // The button is placed on the navigation bar, which the whole stack shares, and not in the
    // overview's own view. Looking at its superview therefore tells whether it was left behind for
    // another screen.
    bool addButtonOnBar(const MyPageViewController& overview) const
    {
        return overview.addBtn() && overview.addBtn()->superview() == navigation->navigationBar();
    }

    // A section's "编辑", tapped through hit testing.
    static void tapEdit(MyPageViewController& overview, int section)
    {
        // The header is scrolled into view and laid out first, since hit testing needs the button
        // at its real place on screen. A failed ASSERT leaves only this helper, so callers still
        // have to check which screen opened.
        const auto& table = overview.tableView();
        table->scrollRectToVisible(table->rectForHeaderInSection(section), false);
        table->layoutIfNeeded();
        auto header = table->headerViewForSection(section);
        ASSERT_TRUE(header);
        auto edit = std::dynamic_pointer_cast<ui::Button>(ui::ViewQuery::findByText(*header, "编辑"));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->tag(), section);
        ASSERT_TRUE(ui::Driver::tap(*edit));
        settle(0.5);
    }

    // The two labels of a row's cell: {first, second}.
    static std::pair<std::string, std::string> shownRow(MyPageViewController& overview, int section, int row)
    {
        // Cells exist only for rows near the visible part of the table, so the row is scrolled to
        // the middle before it is read.
        const auto& table = overview.tableView();
        table->scrollToRowAtIndexPath({ section, row }, ui::TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({ section, row });
        if (!cell)
            return { "(no cell)", "" };
        auto first = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(MyPageViewController::kFirstLabelTag));
        auto second = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(MyPageViewController::kSecondLabelTag));
        return { first->text(), second->text() };
    }

    // The record holds codes where the rows show names: gender "1" appears as 男, cityCode
    // "3301000000" as 杭州市 and jobType "1" as 全职.
    fnd::Value user = { { "userId", "7" }, { "realName", "李明" }, { "gender", "1" }, { "email", "li@example.com" },
                        { "phoneNo", "13800138000" }, { "cityCode", "3301000000" }, { "jobIntent", "开发" },
                        { "jobType", "1" } };
    fnd::Value education = { { "eduId", "501" }, { "universityName", "北京理工大学" }, { "graduateName", "本科" },
                             { "majorName", "计算机" }, { "enrolDate", "2012-09" }, { "graduateDate", "2016-07" } };
    fnd::Value practice = { { "practiceId", "801" }, { "type", "1" }, { "name", "学生会" }, { "duty", "部长" },
                            { "startTime", "2013-09-01" }, { "endTime", "2014-06-30" } };
    fnd::Value work = { { "workId", "701" }, { "entName", "星辰" }, { "position", "开发" }, { "industryCode", "3" },
                        { "startDate", "2015-07-01" }, { "endDate", "2015-09-30" } };
};

TEST_F(ResumeOverviewTest, TheCheckDecidesBetweenTheSectionsThePromptAndTheErrorPage)
{
    struct Case {
        const char* name;
        Reply reply;
        enum { Table, Prompt, ErrorPage } shows;
    };
    // Only a successful reply decides between table and prompt. A refusal by the service, a body
    // that is not JSON and a dropped connection all end on the same error page.
    const Case cases[] = {
        { "a resume", Reply::success({ { "isExist", "1" } }), Case::Table },
        { "no resume", Reply::success({ { "isExist", "0" } }), Case::Prompt },
        { "a refusal", Reply::envelope(3001, "no"), Case::ErrorPage },
        { "not JSON", Reply::raw("<html>busy</html>"), Case::ErrorPage },
        { "no connection", Reply::dropConnection(), Case::ErrorPage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from a new stack, no cached education and an empty request log. The
        // education row found at the end can then come only from this pass's reload, and the
        // absence of /join/getBaseInfo after a failure speaks for this pass alone.
        restart();
        Common::removeAnyFromUserDefaults(UserDataManager::kEduDataKey);
        service.clearRequests();
        service.on("/resume/existcheck", c.reply);
        auto overview = openOverview();
        EXPECT_EQ(lastParameter("/resume/existcheck"), fnd::Value({ { "userId", "7" } }));
        EXPECT_FALSE(overview->HUD()->isShowing());
        if (c.shows == Case::ErrorPage) {
            auto page = std::dynamic_pointer_cast<ResumeTipsViewController>(top());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->title(), "网络异常");
            EXPECT_EQ(page->errorType(), 1);
            EXPECT_TRUE(page->hidesBottomBarWhenPushed());
            // A failed check never shows the no-resume prompt and reloads nothing.
            EXPECT_TRUE(overview->tipsLabel()->isHidden());
            EXPECT_FALSE(addButtonOnBar(*overview));
            EXPECT_TRUE(service.requestsFor("/join/getBaseInfo").empty());
            EXPECT_TRUE(overview->educationArray().empty());
            continue;
        }
        EXPECT_EQ(top(), overview);
        const bool table = c.shows == Case::Table;
        EXPECT_EQ(overview->tableView()->isHidden(), !table);
        EXPECT_EQ(overview->tipsLabel()->isHidden(), table);
        EXPECT_EQ(overview->contentLabel()->isHidden(), table);
        // The add button goes with the prompt: it is on the bar exactly when the table is hidden.
        EXPECT_EQ(addButtonOnBar(*overview), !table);
        if (!table) {
            EXPECT_EQ(overview->tipsLabel()->text(), "提示");
            EXPECT_TRUE(showsText("你还没有创建简历!赶紧创建你的简历吧~"));
            testing_support::keepPicture(ui::Screen::main().snapshot(), "resume-overview-empty.png");
        }
        // Either way the cache is reloaded and the sections rebuilt from it.
        ASSERT_EQ(overview->educationArray().size(), 1u);
        // The value joins university, degree and major with slashes, here from the record the
        // service sent after the cached list had been removed.
        EXPECT_EQ(overview->educationArray()[0].value, "北京理工大学/本科/计算机");
    }
}

TEST_F(ResumeOverviewTest, ARetryChecksAgainAndHomeGoesToTheRoot)
{
    service.on("/resume/existcheck", Reply::dropConnection());
    auto overview = openOverview();
    auto page = std::dynamic_pointer_cast<ResumeTipsViewController>(top());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->retryBtn());
    EXPECT_EQ(page->retryBtn()->titleForState(ui::ControlState::Normal), "重试");
    EXPECT_TRUE(showsText("网络连接发生错误"));
    EXPECT_TRUE(showsText("此页面操作没有完成，请重试"));

    // The reply is changed before the tap, because the tap itself sends the next check.
    service.on("/resume/existcheck", Reply::success({ { "isExist", "1" } }));
    ASSERT_TRUE(ui::Driver::tap(*page->retryBtn()));
    EXPECT_TRUE(waitFor([&] { return top() == overview && !overview->tableView()->isHidden(); }));
    // One check came from opening and one from the retry. Coming back to the front through the
    // retry must not add a third.
    EXPECT_EQ(service.requestsFor("/resume/existcheck").size(), 2u);
    EXPECT_EQ(lastParameter("/resume/existcheck"), fnd::Value({ { "userId", "7" } }));

    service.on("/resume/existcheck", Reply::dropConnection());
    // Covering and uncovering the overview makes it check again. The failure pushes another error
    // page, so `page` is fetched anew below; the earlier one has left the stack.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<ResumeTipsViewController>(top()) != nullptr; }));
    page = std::dynamic_pointer_cast<ResumeTipsViewController>(top());
    // The back item "首页" goes to the root, past the overview.
    ASSERT_TRUE(page->leftBtn());
    EXPECT_TRUE(showsText("首页"));
    ASSERT_TRUE(ui::Driver::tap(*page->leftBtn()));
    settle(0.5);
    EXPECT_EQ(top(), list);
}

TEST_F(ResumeOverviewTest, ThePageOfAnotherTypeSaysTheServerIsNotFoundWithoutAButton)
{
    // A failed check uses type 1, the page with the retry button. Type 2 has a different text and
    // leaves retryBtn null.
    auto page = ResumeTipsViewController::create();
    page->setViewWithTitle("错误", 2);
    open(page);
    EXPECT_EQ(page->title(), "错误");
    EXPECT_FALSE(page->retryBtn());
    EXPECT_TRUE(page->iconView()->image().has_value());
    EXPECT_EQ(page->iconView()->frame().x(), 120);
    EXPECT_TRUE(showsText("该页面无法显示，找不到服务器~"));
    EXPECT_FALSE(showsText("重试"));
}

TEST_F(ResumeOverviewTest, RowsAreBuiltFromTheCacheAsTheSectionsShowThem)
{
    // A null value erases the member, so a record without the key can be told from one holding an
    // empty string. The change is made on a copy, and `user` stays whole for the later cases.
    const auto basicWith = [&](const char* key, fnd::Value value) {
        fnd::Value record = user;
        if (value.is_null())
            record.erase(key);
        else
            record[key] = std::move(value);
        return record;
    };
    struct GenderCase {
        const char* name;
        fnd::Value gender;
        const char* shown;
    };
    // Only "1" reads as 男. "2", an empty string and a missing member all give 女.
    for (const GenderCase& c : { GenderCase { "one", "1", "男" }, GenderCase { "two", "2", "女" },
                                 GenderCase { "empty", "", "女" }, GenderCase { "none", nullptr, "女" } }) {
        SCOPED_TRACE(c.name);
        Common::setObjectToUserDefaultsWithKey(basicWith("gender", c.gender), UserDataManager::kUserDataKey);
        // The rows are there right after create, without a push or a wait, so the cache has to be
        // written before the overview is made.
        auto overview = MyPageViewController::create();
        ASSERT_EQ(overview->basicArray().size(), 7u);
        EXPECT_EQ(overview->basicArray()[1].title, "性别");
        EXPECT_EQ(overview->basicArray()[1].value, c.shown);
    }
    // A jobType code without a name empties the value but keeps the row, so index 6 is still
    // valid.
    Common::setObjectToUserDefaultsWithKey(basicWith("jobType", "99"), UserDataManager::kUserDataKey);
    EXPECT_EQ(MyPageViewController::create()->basicArray()[6].value, "");
    // Puts the full record back, since each case above replaced the whole stored user.
    Common::setObjectToUserDefaultsWithKey(user, UserDataManager::kUserDataKey);
    {
        auto overview = MyPageViewController::create();
        std::vector<std::string> shown;
        for (const auto& row : overview->basicArray())
            shown.push_back(row.title + "=" + row.value);
        // This order fixes the indexes used above: gender is row 1 and the job type row 6.
        EXPECT_EQ(shown, (std::vector<std::string> { "姓名=李明", "性别=男", "邮箱=li@example.com", "手机=13800138000",
                                                     "城市=杭州市", "求职意向=开发", "工作性质=全职" }));
    }

    const auto entry = [](std::initializer_list<std::pair<const std::string, fnd::Value>> members) {
        fnd::Value made = fnd::Value::object();
        for (const auto& [key, value] : members)
            made[key] = value;
        return made;
    };
    // The entries are not in order of type, and one type is the number 5 instead of a string. The
    // rows below thus also show that the cache's order is kept and that both forms are understood.
    Common::setObjectToUserDefaultsWithKey(
        fnd::Value::array({ entry({ { "type", "4" }, { "name", "六级" }, { "startTime", "2015-03-08" } }),
                            entry({ { "type", 5 }, { "name", "奖学金" }, { "startTime", "2014年12月" } }),
                            entry({ { "type", "3" }, { "name", "三班" }, { "duty", "班长" }, { "startTime", "2013-09" },
                                    { "endTime", "2014年06月" } }),
                            entry({ { "type", "1" }, { "name", "学生会" }, { "duty", "部长" },
                                    { "startTime", "2013-09-01" }, { "endTime", "2014-06-30" } }),
                            entry({ { "type", "2" }, { "name", "社团" }, { "duty", "社员" }, { "startTime", "bad" },
                                    { "endTime", "2014年" } }) }),
        UserDataManager::kExpDataKey);
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ work, entry({ { "entName", "晨光" }, { "position", "测试" },
                                                                             { "industryCode", "999" },
                                                                             { "startDate", "2016-04" } }) }),
                                           UserDataManager::kWorkDataKey);
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ education }), UserDataManager::kEduDataKey);
    auto overview = MyPageViewController::create();
    std::vector<std::string> practiceRows;
    for (const auto& row : overview->practiceArray())
        practiceRows.push_back(row.value + " | " + row.date);
    // Types 4 and 5 show the name and the start month only, and type 3 leaves out its duty 班长. A
    // start that cannot be read gives nothing before the dash: "bad" with "2014年" becomes
    // "-2014年".
    EXPECT_EQ(practiceRows, (std::vector<std::string> { "六级 | 2015年03月", "奖学金 | 2014年12月",
                                                        "三班 | 2013年09月-2014年06月", "学生会/部长 | 2013年09月-2014年06月",
                                                        "社团/社员 | -2014年" }));
    std::vector<std::string> workRows;
    for (const auto& row : overview->workArray())
        workRows.push_back(row.value + " | " + row.date);
    // Industry code "3" is shown as 制造业. The unknown "999" gives an empty name but keeps its
    // slash, as in "晨光/测试/", and a missing end date leaves the dash open.
    EXPECT_EQ(workRows, (std::vector<std::string> { "星辰/开发/制造业 | 2015年07月-2015年09月", "晨光/测试/ | 2016年04月-" }));
    // Education dates stay as cached.
    ASSERT_EQ(overview->educationArray().size(), 1u);
    EXPECT_EQ(overview->educationArray()[0].date, "2012-09-2016-07");

    // No user record: no basic rows, and the empty list shows its one row.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), UserDataManager::kWorkDataKey);
    overview = MyPageViewController::create();
    EXPECT_TRUE(overview->basicArray().empty());
    EXPECT_TRUE(overview->workArray().empty());
    open(overview);
    // Without a user record no check goes out, so nothing replaces the cache written above. The
    // basic section has no placeholder and stays at 0 rows, the empty work list shows 1, and the
    // practice section keeps its 5 entries.
    EXPECT_EQ(overview->tableView()->numberOfRowsInSection(MyPageViewController::kBasicSection), 0);
    EXPECT_EQ(overview->tableView()->numberOfRowsInSection(MyPageViewController::kWorkSection), 1);
    EXPECT_EQ(overview->tableView()->numberOfRowsInSection(MyPageViewController::kPracticeSection), 5);
}

TEST_F(ResumeOverviewTest, ARebuildReloadsTheTableAndAReusedCellKeepsNothingOfItsLastRow)
{
    auto overview = openOverview();
    ASSERT_FALSE(overview->tableView()->isHidden());
    // The label order depends on the section. A basic row puts its title first and its value
    // second, while the list sections put the dates first and the joined value second.
    EXPECT_EQ(shownRow(*overview, 0, 0), (std::pair<std::string, std::string> { "姓名", "李明" }));
    EXPECT_EQ(shownRow(*overview, 3, 0),
              (std::pair<std::string, std::string> { "2015年07月-2015年09月", "星辰/开发/制造业" }));

    // The service's lists are empty now: the next appearance shows one empty row each.
    service.on("/resume/work/list", Reply::success(fnd::Value::array()));
    service.on("/resume/edu/list", Reply::success(fnd::Value::array()));
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    // The array is waited for along with the overlay, because it holds the old row until the new
    // reply has been applied.
    ASSERT_TRUE(waitFor([&] { return overview->workArray().empty() && !overview->HUD()->isShowing(); }));
    // The placeholder takes the first label, and the second must be emptied or it could still show
    // the joined text of an earlier row.
    EXPECT_EQ(shownRow(*overview, 1, 0), (std::pair<std::string, std::string> { "暂无相关记录", "" }));
    EXPECT_EQ(shownRow(*overview, 3, 0), (std::pair<std::string, std::string> { "暂无相关记录", "" }));

    // A list whose fetch fails keeps its cached rows.
    service.on("/resume/practice/list", Reply::dropConnection());
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    // Opening sent the first practice request and the return above the second, so the third
    // belongs to this appearance. Without the count the wait could end before the failing fetch
    // was tried.
    ASSERT_TRUE(waitFor([&] { return service.requestsFor("/resume/practice/list").size() == 3
                                  && !overview->HUD()->isShowing(); }));
    EXPECT_EQ(shownRow(*overview, 2, 0),
              (std::pair<std::string, std::string> { "2013年09月-2014年06月", "学生会/部长" }));
}

TEST_F(ResumeOverviewTest, TheOverlayCoversTheWaitAndOnlyTheLatestCheckOfAShownOverviewApplies)
{
    // The first check is held and then says "no resume"; later checks say there is one.
    std::atomic<int> checks { 0 };
    // hold() would block every request for the path and give them all one reply. This handler
    // blocks the first check only and answers later ones at once, using the same mutex, condition
    // and flag, so release() still frees it.
    holding_.emplace();
    service.on("/resume/existcheck", [&](const loopback::ReceivedRequest&) {
        // The counter is atomic because the handler raises it while the test polls it; the handler
        // blocks, so it cannot share the test's thread.
        if (++checks == 1) {
            std::unique_lock lock(holdMutex);
            // The predicate looks at `released` itself, so a release that comes before the wait
            // starts is not lost.
            holdReleased.wait(lock, [this] { return released; });
            return Reply::success({ { "isExist", "0" } });
        }
        return Reply::success({ { "isExist", "1" } });
    });
    auto overview = open(MyPageViewController::create());
    // A count of 1 means that the request has reached the handler and is being held, so the
    // overlay is examined while the reply is still outstanding.
    ASSERT_TRUE(waitFor([&] { return checks.load() == 1; }));
    EXPECT_TRUE(overview->HUD()->isShowing());
    EXPECT_EQ(overview->HUD()->labelText(), "加载中...");

    // Left before the reply: the reply places nothing and pushes nothing.
    navigation->popViewController(false);
    // The pop gets time to take effect before the reply is let go, so the reply meets an overview
    // that has already left.
    settle(0.1);
    release();
    settle(0.5);
    EXPECT_EQ(top(), list);
    EXPECT_FALSE(addButtonOnBar(*overview));
    EXPECT_TRUE(service.requestsFor("/join/getBaseInfo").empty());

    // A check overtaken by a newer one applies nothing either.
    released = false;
    // Both the flag and the counter must be reset. With `released` still true the wait would pass
    // at once, and with the counter still at 1 the next check would be number 2 and would not be
    // held at all.
    holding_.emplace();
    checks = 0;
    overview = open(MyPageViewController::create());
    ASSERT_TRUE(waitFor([&] { return checks.load() == 1; }));
    // Appearing again starts the second check while the first is still held.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    release();
    ASSERT_TRUE(waitFor([&] { return checks.load() == 2 && !overview->HUD()->isShowing(); }));
    // Leaves time for a reply that comes in last. The held check says "0" and the newer one "1",
    // so a stale reply that was applied would hide the table, show the prompt and put the add
    // button on the bar.
    settle(0.5);
    EXPECT_FALSE(overview->tableView()->isHidden());
    EXPECT_TRUE(overview->tipsLabel()->isHidden());
    EXPECT_FALSE(addButtonOnBar(*overview));
}

TEST_F(ResumeOverviewTest, EachEditOpensItsScreenAndTheAddButtonLeavesTheBarFirst)
{
    auto overview = openOverview();
    struct Case {
        int section;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    const Case cases[] = {
        { 0, [](const auto& screen) {
             // The class alone does not settle it, since the same editor has a password mode. The
             // title, the right button's type and that mode are checked too.
             auto editor = std::dynamic_pointer_cast<EditViewController>(screen);
             return editor && editor->navTitle() == "个人简历" && editor->rightBtnType() == 1
                 && !editor->isModifyPassword();
         } },
        { 1, [](const auto& screen) { return std::dynamic_pointer_cast<TeachViewController>(screen) != nullptr; } },
        { 2, [](const auto& screen) { return std::dynamic_pointer_cast<PracticeViewController>(screen) != nullptr; } },
        { 3, [](const auto& screen) { return std::dynamic_pointer_cast<WorkViewController>(screen) != nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        tapEdit(*overview, c.section);
        EXPECT_TRUE(c.opened(top()));
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        // Returning makes the overview check again. The next "编辑" is tapped only after that load's
        // overlay has gone.
        navigation->popToViewController(overview, false);
        ASSERT_TRUE(waitFor([&] { return !overview->HUD()->isShowing(); }));
    }

    // No resume: the add button is on the bar until it is tapped, and off before the editor
    // shows; leaving the overview in that state takes it off too.
    service.on("/resume/existcheck", Reply::success({ { "isExist", "0" } }));
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return addButtonOnBar(*overview) && !overview->HUD()->isShowing(); }));
    // The picture is 20 by 20, so the point (25, 27) tapped below lies 5 past its right edge and 7
    // below its bottom, at (310, 38) on the bar. The tap counts only because the button accepts
    // touches beyond its frame.
    EXPECT_EQ(overview->addBtn()->frame(), gfx::Rect(285, 11, 20, 20));
    // Inside the enlarged touch area, outside the picture.
    ASSERT_TRUE(ui::Driver::tapAt(overview->addBtn()->convertPointToView({ 25, 27 }, nullptr)));
    settle(0.5);
    auto editor = std::dynamic_pointer_cast<EditViewController>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->navTitle(), "个人简历");
    // The editor uses the same navigation bar, so a button that was not removed would stay visible
    // over it.
    EXPECT_FALSE(overview->addBtn()->superview());
    navigation->popViewController(false);
    // The return checks again, still finds no resume and puts the button back. The pop that
    // follows therefore tests leaving with the button on the bar.
    ASSERT_TRUE(waitFor([&] { return addButtonOnBar(*overview) && !overview->HUD()->isShowing(); }));
    navigation->popViewController(false);
    settle(0.3);
    EXPECT_FALSE(overview->addBtn()->superview());
}

TEST_F(ResumeOverviewTest, TheAddButtonPictureFollowsTheBarColourSetting)
{
    for (bool white : { true, false }) {
        SCOPED_TRACE(white);
        // The setting is written before the overview is created, and each colour gets a new
        // overview on a new stack.
        Common::setBoolToUserDefaultsWithKey(white, "rightBarBtnColorIsWhite");
        restart();
        auto overview = open(MyPageViewController::create());
        // The default reply reports a resume, so the button is not put on the bar, yet it exists
        // with its picture and can be read without waiting for the check.
        auto picture = overview->addBtn()->backgroundImageForState(ui::ControlState::Normal);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), Common::packagePicture(white ? "ico_addjl" : "ico_addjl2")->size());
    }
}

TEST_F(ResumeOverviewTest, SignedOutItSendsNothingAndAsksForTheSignInOnce)
{
    // The fixture's SetUp stored a user. Removing that record is what signing out means here, and
    // it has to happen before the overview is pushed.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    auto overview = open(MyPageViewController::create());
    settle(0.5);
    auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
    ASSERT_TRUE(signIn);
    // Leaving the sign-in screen makes the overview appear a second time, still without a user. It
    // then goes back to the list instead of pushing another sign-in.
    navigation->popViewController(false);
    settle(0.5);
    // Back still signed out: the overview leaves as well.
    EXPECT_EQ(top(), list);
    // The log covers both appearances, and neither of them sent a check.
    EXPECT_EQ(service.requestsFor("/resume/existcheck").size(), 0u);
}

} // namespace
