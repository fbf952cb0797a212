/*
 * Exercises the follow screen and the list of followed companies through their real controllers,
 * with a loopback service giving the replies. A test registers its replies, pushes the screen,
 * waits until the screen's lists reach the expected size, then reads cells or taps and compares
 * the parameters the service received. Replies have to be registered before the push, because
 * appearing already sends the requests. Coming back to a screen loads it again, which several
 * tests use to switch to new data. Recorded requests pile up until they are cleared, so tests that
 * count them clear them first.
 */
#include "account/UserLoginViewController.h"
#include "campus/JobTypeCustomViewController.h"
#include "company/BookEntViewController.h"
#include "company/BookViewCell.h"
#include "company/CareViewCell.h"
#include "company/EntDetailViewController.h"
#include "company/EntJobListViewController.h"
#include "company/MyBookListViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/JobRecommendedViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "web/ShareWebViewController.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

using loopback::Reply;

namespace {

// Picked by (i - 1) % 4, so company 1 gets "33", company 4 gets "67" and company 5 starts again at
// "33". The index i therefore counts from 1.
constexpr const char* kPictureIds[] = {"33", "41", "52", "67"};

// Builds one record as the company list returns it. An empty num becomes 100 + i, which gives
// every company a distinct count by default: company 1 has "101".
fnd::Value company(int i, std::string num = "", std::string hasSub = "0")
{
    return {{"entId", "E" + std::to_string(i)}, {"entName", "公司" + std::to_string(i)},
            {"entHeadImage", std::string("/images/company-") + kPictureIds[(i - 1) % 4] + ".png"},
            {"descText", "简介" + std::to_string(i)}, {"num", num.empty() ? std::to_string(100 + i) : num},
            {"hasSub", hasSub}};
}

// Builds one column record. State "1" means the user already follows it, which the screen shows as
// an unselected button; "0" shows a selected one. The name ends in the type, so a cell's label
// tells which record filled it.
fnd::Value column(int type, std::string state = "0", std::string num = "10")
{
    return {{"type", std::to_string(type)}, {"typeName", "栏目" + std::to_string(type)}, {"descText", "说明"},
            {"num", num}, {"state", state}};
}

// Shared helpers for the follow screen. Its table has three sections, and the index paths below
// rely on that: 0 is the customisation row, 1 the columns, 2 the companies.
class FollowScreensTest : public PostingFixture {
protected:
    // Runs the base set-up first, since the copies and replies below use what it provides.
    void SetUp() override
    {
        PostingFixture::SetUp();
        for (const char* name : {"company/icon_subscribe_1.png", "company/navicon_preach.png",
                                 "company/usericonred.png", "company/icon_s_recommenwork.png",
                                 "company/entcomment.png", "company/entsalary.png", "company/icon_jiantou.png",
                                 "grid/icon_recommend.png", "grid/icon_s_near.png", "grid/icon_ss_daily.png"}) {
            // The pictures come from subfolders but are copied flat, under the bare file name,
            // into the test package.
            const auto source = std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name;
            fnd::FileManager::defaultManager().copyItem(source,
                testing_support::packageDir() / std::filesystem::path(name).filename());
        }
        // Default success for calls that most tests don't examine. A test can register the same
        // path again to replace the reply, as the refused follow does.
        for (const char* quiet : {"/like/msgSetReaded", "/column/sub", "/column/unsub", "/like/subEnt",
                                  "/like/unsubEnt"})
            service.on(quiet, Reply::success());
    }

    // The companies as a list of `total`, cut to the window asked for.
    void serveCompanies(int total, std::function<fnd::Value(int)> make = [](int i) { return company(i); },
                        double delay = 0)
    {
        // Captures by value, because the handler runs long after this function has returned and
        // its arguments are gone.
        service.on("/ent/famousList", [=](const loopback::ReceivedRequest& request) {
            // Both ends of the window are inclusive and count from 1. With total 50, a request for
            // 41 to 60 yields items 41 to 50.
            const int begin = std::stoi(request.parameter->value("beginIndex", "0"));
            const int end = std::stoi(request.parameter->value("endIndex", "0"));
            fnd::Value items = fnd::Value::array();
            for (int i = begin; i <= std::min(end, total); ++i)
                items.push_back(make(i));
            // The total is sent with every window; the screen compares it with what it has asked
            // for to decide whether more pages exist.
            auto reply = Reply::success({{"total", total}, {"famousEnts", items}});
            if (delay > 0)
                reply.after(delay);
            return reply;
        });
    }

    // An empty array is a valid argument and leaves the screen without columns.
    void serveColumns(fnd::Value canAdds) { service.on("/column/userCanAdd", Reply::success({{"canAdds", canAdds}})); }

    // Pushes the screen and waits until no progress display is visible. A screen that has no HUD
    // yet passes at once, so callers still wait for the list sizes they need.
    std::shared_ptr<BookEntViewController> showFollow()
    {
        auto screen = push(BookEntViewController::create());
        waitFor([&] { return !screen->HUD() || screen->HUD()->isHidden(); });
        return screen;
    }

    // Scrolls without animation and lays out at once, so the cell exists when it is fetched.
    // Returns null if the row has no cell or the cell is of another class. The table stays
    // scrolled to that row afterwards.
    std::shared_ptr<CareViewCell> careCell(BookEntViewController& screen, int section, int row)
    {
        auto& table = *screen.table();
        table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<CareViewCell>(table.cellForRowAtIndexPath({section, row}));
    }

    // Lists the requested company windows in the order they were sent, for example "1-20" then
    // "21-40", so paging can be checked as one comparison.
    std::vector<std::string> windowsAsked() const
    {
        std::vector<std::string> windows;
        for (const auto& request : sent("/ent/famousList"))
            windows.push_back(request.parameter->value("beginIndex", "") + "-" + request.parameter->value("endIndex", ""));
        return windows;
    }

    // Taps the follow button of the row, then waits for the alert and answers it.
    std::string tapFollow(BookEntViewController& screen, int section, int row)
    {
        // A load from an earlier step may still be running; tapping has to wait until its progress
        // display is gone.
        waitFor([&] { return !screen.HUD() || screen.HUD()->isHidden(); });
        auto cell = careCell(screen, section, row);
        // The bracketed results stand in for the alert text, so a failed comparison in the test
        // names the step that went wrong.
        if (!cell)
            return "(no row)";
        ui::Driver::tap(*cell->Btn_Righ());
        if (!waitFor([] { return alertCount() > 0; }))
            return "(no alert)";
        return answerAlert();
    }

    void keepScreen(const std::string& name)
    {
        testing_support::keepPicture(ui::Screen::main().snapshot(), name);
    }

    // Registers each sample picture under the path used in the records' image fields. The folder
    // is found relative to the resources directory, and a missing folder throws and so fails the
    // test.
    void servePictures()
    {
        const auto folder = std::filesystem::path(JOBCLIENT_RESOURCES_DIR).parent_path() / "tools/sample-service/web/images";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            // Reads the raw bytes, with no skipping of whitespace. The extra parentheses around
            // the first iterator are needed: without them the line would declare a function.
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            service.onPath("/images/" + entry.path().filename().string(), Reply::raw(bytes, "image/png"));
        }
    }
};

TEST_F(FollowScreensTest, AppearanceAsksForBothListsAndListsTheKnownColumns)
{
    signIn("42");
    serveCompanies(3);
    // Type 9 belongs in the customisation row and type 10 is not shown at all, so six of the eight
    // records stay in functionList, in the order of the reply.
    serveColumns({column(12), column(9, "1", "1000001"), column(5), column(10), column(7, "1"), column(6),
                  column(11), column(8)});
    servePictures();
    auto screen = showFollow();
    EXPECT_EQ(screen->title(), "关注");
    EXPECT_EQ(lastParameter("/ent/famousList"),
              (fnd::Value{{"type", ""}, {"userId", "42"}, {"beginIndex", "1"}, {"endIndex", "20"}}));
    EXPECT_EQ(lastParameter("/column/userCanAdd"), (fnd::Value{{"userId", "42"}}));
    // The two lists come from separate requests that may finish in either order, so the wait
    // covers both.
    ASSERT_TRUE(waitFor([&] { return screen->functionList().size() == 6 && screen->list().size() == 3; }));
    std::vector<std::string> types;
    for (const auto& record : screen->functionList())
        types.push_back(record.value("type", ""));
    EXPECT_EQ(types, (std::vector<std::string>{"12", "5", "7", "6", "11", "8"}));
    ASSERT_EQ(screen->customList().size(), 1u);
    EXPECT_TRUE(showsText("可定制栏目"));
    EXPECT_TRUE(showsText("获得名企最新动态"));

    auto custom = careCell(*screen, 0, 0);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->Lab_Custom()->text(), "修改定制");
    EXPECT_FALSE(custom->Lab_Custom()->isHidden());
    EXPECT_TRUE(custom->Btn_Righ()->isHidden());
    EXPECT_FALSE(custom->badge()->isHidden());
    // One above a million is shortened. The wording after the number depends on the section: 人订阅
    // here, 人关注 for columns, 人添加 for companies.
    EXPECT_EQ(custom->Lab_Num()->text(), "100万+人订阅");
    // Row 2 is type 7: with type 9 taken out, the section starts 12, 5, 7.
    auto near = careCell(*screen, 1, 2);
    EXPECT_EQ(near->Lab_Name()->text(), "栏目7");
    EXPECT_FALSE(near->Btn_Righ()->isSelected()) << "state 1: followed";
    EXPECT_TRUE(near->haedImg()->image());
    EXPECT_EQ(near->Lab_Num()->text(), "10人关注");
    // Row 0 is type 12 with state "0", so its button is selected, meaning not yet followed.
    EXPECT_TRUE(careCell(*screen, 1, 0)->Btn_Righ()->isSelected());
    auto firm = careCell(*screen, 2, 0);
    EXPECT_EQ(firm->Lab_Name()->text(), "公司1");
    // The default count of company 1: 100 + 1.
    EXPECT_EQ(firm->Lab_Num()->text(), "101人添加");
    EXPECT_EQ(firm->haedImg()->borderWidth(), 0.5);
    settle(0.5);
    // The cell lookups above left the table scrolled down; the picture should show the top.
    screen->table()->setContentOffset({0, 0});
    keepScreen("follow-screen.png");

    // A later reply without a customisation record keeps the row.
    serveColumns({column(5)});
    // functionList shrinks from six records to one, so it is replaced rather than extended, while
    // customList keeps its old record.
    screen->getUserChannel();
    ASSERT_TRUE(waitFor([&] { return screen->functionList().size() == 1; }));
    EXPECT_EQ(screen->customList().size(), 1u);
}

// Checks the two count functions directly at their limits, then the same rules through real taps.
TEST_F(FollowScreensTest, CountsReadAsTheServiceGivesThemAndMoveWithAFollow)
{
    struct Shown {
        std::string num;
        std::string text;
    };
    // Exactly one million is still written out in full; shortening starts at 1000001.
    for (const auto& c : {Shown{"1000000", "1000000人添加"}, Shown{"1000001", "100万+人添加"}, Shown{"12", "12人添加"}}) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(BookEntViewController::countText(fnd::Value(c.num), "人添加"), c.text);
    }
    struct Moved {
        bool followed;
        std::string shown;
        long long num;
        std::string suffix;
        std::string text;
    };
    // The limit after a follow differs from countText: a result of exactly 1000000 is already
    // shortened here. Following at 999999 and unfollowing at 1000001 both arrive there and give
    // 100万+, while unfollowing at 1000000 gives 999999 in full.
    const Moved moves[] = {
        {true, "999998人添加", 999998, "人添加", "999999人添加"},
        {true, "999999人添加", 999999, "人添加", "100万+人添加"},
        {false, "100万+人添加", 1000001, "人添加", "100万+人添加"},
        {false, "1000000人添加", 1000000, "人添加", "999999人添加"},
        {false, "5人关注", 5, "人关注", "4人关注"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.shown);
        EXPECT_EQ(BookEntViewController::countAfter(m.followed, m.shown, m.num, m.suffix), m.text);
    }

    // On the screen: a follow at 999998, then a refused one that keeps the count.
    signIn("42");
    serveCompanies(2, [](int i) { return company(i, i == 1 ? "999998" : "5"); });
    serveColumns(fnd::Value::array());
    auto screen = showFollow();
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 2; }));
    // The reload after each follow comes late, so the rows are read before it.
    serveCompanies(2, [](int i) { return company(i, i == 1 ? "999998" : "5"); }, 1.0);
    auto first = careCell(*screen, 2, 0);
    ASSERT_TRUE(first);
    ui::Driver::tap(*first->Btn_Righ());
    ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
    // The label has moved before any reload. The service still reports 999998, so this value can
    // only come from the screen's own adjustment.
    EXPECT_EQ(first->Lab_Num()->text(), "999999人添加");
    EXPECT_FALSE(first->Btn_Righ()->isSelected());
    EXPECT_EQ(answerAlert(), "提示/关注成功！");
    EXPECT_EQ(lastParameter("/like/subEnt"), (fnd::Value{{"entId", "E1"}, {"userId", "42"}}));

    // The delayed reload must be over before the next row is looked up and tapped.
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 2 && screen->HUD()->isHidden(); }));
    // Replaces the success reply from SetUp, so the second follow fails.
    service.on("/like/subEnt", Reply::envelope(3000, "refused"));
    auto second = careCell(*screen, 2, 1);
    ui::Driver::tap(*second->Btn_Righ());
    EXPECT_FALSE(second->Btn_Righ()->isEnabled()) << "no second tap while the call runs";
    ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
    // A refused follow leaves the count at 5, not 6.
    EXPECT_EQ(second->Lab_Num()->text(), "5人添加");
    EXPECT_EQ(answerAlert(), "提示/关注失败！");
}

// Covers following a column while signed out, then following and unfollowing while signed in.
TEST_F(FollowScreensTest, AColumnFollowSendsTheRecordsOwnType)
{
    serveCompanies(0);
    serveColumns({column(7), column(5, "1")});
    auto screen = showFollow();
    ASSERT_TRUE(waitFor([&] { return screen->functionList().size() == 2; }));

    // Signed out: the sign-in screen, nothing sent.
    auto cell = careCell(*screen, 1, 0);
    ui::Driver::tap(*cell->Btn_Righ());
    testing_support::advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_TRUE(sent("/column/sub").empty());
    // Popping the sign-in screen makes the follow screen appear again, which asks for the columns
    // a second time. Waiting for that request keeps it out of the counts taken after the clear
    // below.
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return sent("/column/userCanAdd").size() == 2 && screen->HUD()->isHidden(); }));

    signIn("42");
    service.clearRequests();
    // Type 7 has state "0", so the tap follows it. The column reload that comes next is the only
    // such request since the clear.
    EXPECT_EQ(tapFollow(*screen, 1, 0), "提示/关注成功！");
    EXPECT_EQ(lastParameter("/column/sub"), (fnd::Value{{"userId", "42"}, {"type", "7"}}));
    ASSERT_TRUE(waitFor([&] { return sent("/column/userCanAdd").size() == 1; })) << "the columns again";
    // Type 5 has state "1", so the same button ends the follow. This request also carries an
    // entId, which is empty for a column.
    EXPECT_EQ(tapFollow(*screen, 1, 1), "提示/取消关注成功！");
    EXPECT_EQ(lastParameter("/column/unsub"), (fnd::Value{{"entId", ""}, {"userId", "42"}, {"type", "5"}}));
}

// Follows the requested windows through complete lists, further pages and the reload after a
// follow.
TEST_F(FollowScreensTest, CompaniesPageUntilTheTotalAndAFollowReloadsWhatWasLoaded)
{
    signIn("42");
    serveColumns(fnd::Value::array());
    serveCompanies(20);
    auto screen = showFollow();
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 20; }));
    EXPECT_TRUE(screen->footer()->isHidden()) << "total 20: complete after the first page";
    // Asks for the next page. With all 20 companies loaded it must send nothing, and the settle
    // gives a stray request time to show up.
    screen->BdhDtmIShZYWTJbd();
    settle();
    EXPECT_EQ(windowsAsked(), (std::vector<std::string>{"1-20"}));

    service.clearRequests();
    serveCompanies(50);
    // Covering and uncovering the screen makes it appear again and start over from the first page,
    // now with 50 companies.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    // Checked without waiting: the rows must be gone before the new reply arrives, in the table as
    // well as in the list.
    EXPECT_TRUE(screen->list().empty()) << "emptied at once on appearance";
    EXPECT_EQ(screen->table()->numberOfRowsInSection(2), 0);
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 20; }));
    EXPECT_FALSE(screen->footer()->isHidden());
    screen->BdhDtmIShZYWTJbd();
    // The second call comes before the first has been answered and must be dropped; otherwise
    // 21-40 would be requested twice.
    screen->BdhDtmIShZYWTJbd(); // one in flight
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 40; }));
    EXPECT_EQ(windowsAsked(), (std::vector<std::string>{"1-20", "21-40"}));

    EXPECT_EQ(tapFollow(*screen, 2, 3), "提示/关注成功！");
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 50; }));
    // With 40 loaded, the reload after a follow asks for one window of 60, and that becomes the
    // new page size.
    EXPECT_EQ(windowsAsked().back(), "1-60");
    EXPECT_EQ(screen->pageSize(), 60);
    EXPECT_TRUE(screen->footer()->isHidden()) << "60 covers the 50";

    serveCompanies(200);
    // Appearing again resets the page size from 60 to 20, hence 20 rows although 200 exist.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 20; }));
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 40; }));
    EXPECT_EQ(tapFollow(*screen, 2, 0), "提示/关注成功！");
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 60; }));
    // The page size is 60 after the follow, so the next window is 61-120 and not 61-80.
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 120; }));
    EXPECT_EQ(windowsAsked().back(), "61-120");
}

// Each column type opens a different screen, and the tap also reports that type as read.
TEST_F(FollowScreensTest, RowTapsMarkTheColumnReadAndOpenItsScreen)
{
    signIn("42");
    serveCompanies(1);
    // The order fixes the row numbers used in the cases below.
    serveColumns({column(5), column(6), column(7), column(8), column(11), column(12)});
    auto screen = showFollow();
    ASSERT_TRUE(waitFor([&] { return screen->functionList().size() == 6 && screen->list().size() == 1; }));
    for (const char* path : {"/Salary", "/salary"})
        service.onPath(path, Reply::raw("<html><head><title>薪资</title></head><body>薪资</body></html>"));
    // The row is the position in section 1; the type is what the read report must carry; opened
    // checks the screen that ends up on top.
    struct Case {
        int row;
        std::string type;
        std::function<bool(ui::ViewController&)> opened;
    };
    const std::string web = service.baseURL();
    // The web columns must pass the full address along with both flags.
    auto page = [](ui::ViewController& top, const std::string& url) {
        auto sharePage = dynamic_cast<ShareWebViewController*>(&top);
        return sharePage && sharePage->url() == url && sharePage->isOrginURL() == "1" && sharePage->isCheckLogin() == "0";
    };
    // Type 8 opens the job list with its own type 9, so the column type is not simply passed
    // through. Types 11 and 12 differ only in the capital letter of the path, so the comparison is
    // case-sensitive.
    const Case cases[] = {
        {0, "5", [](ui::ViewController& top) { return dynamic_cast<AdvancedJobsViewController*>(&top) != nullptr; }},
        {1, "6", [](ui::ViewController& top) { return dynamic_cast<JobRecommendedViewController*>(&top) != nullptr; }},
        {2, "7", [](ui::ViewController& top) { return dynamic_cast<AroundJobViewController*>(&top) != nullptr; }},
        {3, "8", [](ui::ViewController& top) {
             auto list = dynamic_cast<EntJobListViewController*>(&top);
             return list && list->type() == 9;
         }},
        {4, "11", [&](ui::ViewController& top) { return page(top, web + "/Salary"); }},
        {5, "12", [&](ui::ViewController& top) { return page(top, web + "/salary"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Makes sure the last read report belongs to this tap and not to the previous case.
        service.clearRequests();
        // Called only for its scrolling, which brings the row into view before the tap.
        careCell(*screen, 1, c.row);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {1, c.row}));
        ASSERT_TRUE(waitFor([&] { return top() != screen; }));
        EXPECT_EQ(lastParameter("/like/msgSetReaded"), (fnd::Value{{"userId", "42"}, {"type", c.type}}));
        EXPECT_TRUE(c.opened(*top()));
        navigation->popToViewController(screen, false);
        ASSERT_TRUE(waitFor([&] { return !screen->HUD() || screen->HUD()->isHidden(); }));
        // Clears any alerts raised during the visit so that none is in the way of the next case.
        while (alertCount() > 0)
            answerAlert();
    }

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {2, 0}));
    testing_support::advance(1);
    auto detail = std::dynamic_pointer_cast<EntDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->entID(), "E1");
    EXPECT_EQ(detail->entName(), "公司1");
    navigation->popToViewController(screen, false);
    // The return starts a reload; the signed-out part needs its rows back first.
    ASSERT_TRUE(waitFor([&] { return screen->functionList().size() == 6; }));

    // Signed out, the recommended jobs need a sign-in.
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    ASSERT_TRUE(waitFor([&] { return !screen->HUD() || screen->HUD()->isHidden(); }));
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {1, 1}));
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    // The read report is sent even when signed out, with an empty userId.
    EXPECT_EQ(lastParameter("/like/msgSetReaded"), (fnd::Value{{"userId", ""}, {"type", "6"}}));
}

// Two sources are combined: the column record decides the label and isSub, while the status reply
// decides isCustom and the address.
TEST_F(FollowScreensTest, TheCustomisationEntryHandsOnItsStatus)
{
    signIn("42");
    serveCompanies(0);
    struct Case {
        std::string recordState;
        Reply status;
        bool isCustom;
        std::string url;
    };
    const std::string web = service.baseURL();
    // The record and the reply disagree in some cases to show which one each value follows. A
    // relative path gets the service address in front, an https address passes unchanged, and a
    // refused reply gives false and an empty address. A javascript address is also emptied, but
    // isCustom still follows the state.
    const Case cases[] = {
        {"1", Reply::success({{"state", "1"}, {"url", "/touch/custom"}}), true, web + "/touch/custom"},
        {"0", Reply::success({{"state", "0"}, {"url", "https://example.com/c"}}), false, "https://example.com/c"},
        {"1", Reply::envelope(3000, "refused"), false, ""},
        {"0", Reply::success({{"state", "1"}, {"url", "javascript:alert(1)"}}), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordState + " " + c.url);
        serveColumns({column(9, c.recordState)});
        service.on("/campusTalk/isSubscribe", c.status);
        // A fresh root and a new follow screen per case, because an existing screen keeps its
        // customisation record across reloads.
        showRoot(ui::ViewController::create());
        auto screen = showFollow();
        ASSERT_TRUE(waitFor([&] { return screen->customList().size() == 1; }));
        auto cell = careCell(*screen, 0, 0);
        EXPECT_EQ(cell->Lab_Custom()->text(), c.recordState == "1" ? "修改定制" : "开始定制");
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 0}));
        ASSERT_TRUE(waitFor([&] { return top() != screen; }));
        EXPECT_EQ(lastParameter("/campusTalk/isSubscribe"), (fnd::Value{{"userId", "42"}, {"productCodes", "2,3"}}));
        auto custom = std::dynamic_pointer_cast<JobTypeCustomViewController>(top());
        ASSERT_TRUE(custom);
        EXPECT_EQ(custom->isCustom(), c.isCustom);
        EXPECT_EQ(custom->isSub(), c.recordState == "1" ? 1 : 0);
        EXPECT_EQ(custom->url(), c.url);
    }
}

// A lost connection while reloading the columns must raise the alert, hide the progress display
// and leave the loaded column in place.
TEST_F(FollowScreensTest, FollowScreenFailuresAlertAndKeepTheLists)
{
    signIn("42");
    serveCompanies(3);
    serveColumns({column(5)});
    auto screen = showFollow();
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 3 && screen->functionList().size() == 1; }));
    service.on("/column/userCanAdd", Reply::dropConnection());
    screen->getUserChannel();
    ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(screen->functionList().size(), 1u);
    EXPECT_TRUE(!screen->HUD() || screen->HUD()->isHidden());
}

class FollowedCompaniesTest : public FollowScreensTest {
protected:
    // Lays out but does not scroll, so it suits rows that are already visible. Null if there is no
    // such cell.
    std::shared_ptr<BookViewCell> bookCell(MyBookListViewController& screen, int row)
    {
        screen.table()->layoutIfNeeded();
        return std::dynamic_pointer_cast<BookViewCell>(screen.table()->cellForRowAtIndexPath({0, row}));
    }
};

// One entry of the subscription list. Only kind 4 is a followed company to the screen; the tests
// use 2 and 3 as entries it must leave out.
fnd::Value subscription(int kind, int i)
{
    return {{"type", std::to_string(kind)}, {"entId", "E" + std::to_string(i)}, {"subName", "公司" + std::to_string(i)},
            {"imgUrl", "/images/company-41.png"}};
}

TEST_F(FollowedCompaniesTest, ListsTheFollowedCompaniesOnly)
{
    signIn("42");
    // The reply is not empty, but neither entry is of kind 4, so the screen must still show its
    // no-data text.
    service.on("/ent/mySubList", Reply::success({{"subs", {subscription(2, 1), subscription(3, 2)}}}));
    auto screen = push(MyBookListViewController::create());
    EXPECT_EQ(screen->title(), "关注企业");
    ASSERT_TRUE(waitFor([&] { return !screen->NoDataTips()->isHidden(); }));
    EXPECT_EQ(screen->NoDataTips()->text(), "暂无关注记录~");
    EXPECT_EQ(lastParameter("/ent/mySubList"), (fnd::Value{{"userId", "42"}}));
    EXPECT_TRUE(screen->list().empty());

    servePictures();
    service.on("/ent/mySubList",
               Reply::success({{"subs", {subscription(4, 1), subscription(2, 2), subscription(4, 3)}}}));
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 2; }));
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
    // Company 2 is filtered out, so row 1 is company 3. The tap below has to open E3, which shows
    // that rows index the filtered list and not the reply.
    auto cell = bookCell(*screen, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLab()->text(), "公司3");
    EXPECT_FALSE(cell->BookBtn()->isSelected());
    settle(0.5);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "followed-companies.png");

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {0, 1}));
    testing_support::advance(1);
    auto detail = std::dynamic_pointer_cast<EntDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->entID(), "E3");
    navigation->popViewController(false);
    // Lets the return finish before the next navigation starts.
    testing_support::runUntilIdle();

    screen->rightNavItemClicked();
    testing_support::advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<BookEntViewController>(top()));
}

// Lets the service's answer change with the unfollow call, so the reload proves that the list
// comes from the service.
TEST_F(FollowedCompaniesTest, EndingAFollowReloadsWithoutTheCompany)
{
    signIn("42");
    // Shared by both handlers, which capture it by reference, so it has to outlive them. Atomic,
    // so they may use it on whichever thread the service runs them.
    std::atomic<bool> ended{false};
    service.on("/ent/mySubList", [&](const loopback::ReceivedRequest&) {
        fnd::Value subs = fnd::Value::array();
        if (!ended)
            subs.push_back(subscription(4, 1));
        subs.push_back(subscription(4, 2));
        // The delay leaves a moment after the alert in which the old rows are gone and the new
        // ones have not arrived.
        return Reply::success({{"subs", subs}}).after(0.2);
    });
    service.on("/like/unsubEnt", [&](const loopback::ReceivedRequest&) {
        ended = true;
        return Reply::success();
    });
    auto screen = push(MyBookListViewController::create());
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 2; }));
    settle(0.3);
    auto cell = bookCell(*screen, 0);
    ui::Driver::tap(*cell->BookBtn());
    ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
    EXPECT_EQ(lastParameter("/like/unsubEnt"), (fnd::Value{{"entId", "E1"}, {"userId", "42"}}));
    EXPECT_EQ(answerAlert(), "提示/取消订阅成功！");
    // While the reload is out there is no row to tap.
    EXPECT_TRUE(screen->list().empty());
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    // Taps by position, as there is no cell to aim at. A tap on the empty table must neither crash
    // nor open a company, so the same screen stays on top.
    ui::Driver::tapAt({160, 64 + 30});
    testing_support::advance(1);
    EXPECT_EQ(top(), screen);
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 1; }));
    EXPECT_EQ(screen->list().front().value("entId", ""), "E2");
}

// Signed out, the list is still requested with an empty userId, but the button leads to sign-in
// and sends no unfollow.
TEST_F(FollowedCompaniesTest, SignedOutFollowButtonOpensSignIn)
{
    service.on("/ent/mySubList", Reply::success({{"subs", {subscription(4, 1)}}}));
    auto screen = push(MyBookListViewController::create());
    ASSERT_TRUE(waitFor([&] { return screen->list().size() == 1; }));
    EXPECT_EQ(lastParameter("/ent/mySubList"), (fnd::Value{{"userId", ""}}));
    settle();
    ui::Driver::tap(*bookCell(*screen, 0)->BookBtn());
    testing_support::advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_TRUE(sent("/like/unsubEnt").empty());

    service.on("/ent/mySubList", Reply::dropConnection());
    // Going back makes the list load again, this time over the dropped connection, which must end
    // in the network alert.
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([] { return alertCount() > 0; }));
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
}

} // namespace
