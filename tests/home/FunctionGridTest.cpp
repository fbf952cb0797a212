/*
 * Drives a home-screen tile grid with taps in a shown window and checks its layout, badges, opened
 * screens, service calls and page-view log. The fixture starts a loopback service, writes a client
 * package that points at it, and puts the grid's cell into the root screen of a navigation stack.
 * A test signs in if it needs a user, calls build() to choose the tiles for a membership tier and
 * fill the cell, then taps a tile by its title. Results are read from the top of the stack, the
 * recorded pushes, the requests received and the held log in the user defaults. Replies and
 * sign-in must be in place before the tap that depends on them.
 */
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkListViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "home/FunctionGridView.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "resume/SumeWebView.h"
#include "search/AroundJobViewController.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"
#include "web/ShareWebViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using loopback::Reply;

class PushRecorder : public ui::NavigationControllerDelegate {
public:
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController&,
        const std::shared_ptr<ui::ViewController>& controller, bool animated) override
    {
        // Storing the shared pointer keeps a recorded screen alive after it has been popped, until
        // the list is cleared or the recorder goes.
        shown.push_back({controller, animated});
    }
    struct Shown {
        std::shared_ptr<ui::ViewController> controller;
        bool animated;
    };
    // Oldest first, so back() is the latest transition; check that the list is not empty before
    // calling it.
    std::vector<Shown> shown;
};

// The grid in a home screen at the root of a navigation stack in a shown window, with the
// service on loopback and the package's grid pictures.
class FunctionGrid : public testing::Test {
protected:
    // The steps depend on each other: the service gives the addresses that go into the package,
    // and the package directory has to exist before pictures are copied into it. A failed ASSERT
    // here skips the test body, but TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // Pages load from the service too, so that no failed load puts an alert over the grid.
        webRoot = service.url("/web");
        // Both roots lead to the loopback service, which is why tests can expect page addresses of
        // the form webRoot + path.
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", webRoot}});
        // With no options, copy() takes only the files directly inside "grid", not those in
        // subdirectories, and creates just the last level of the target path.
        std::filesystem::copy(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "grid",
                              testing_support::packageDir() / "grid");
        // copy_file() does not create directories and fails if the target exists, so Documents is
        // made first and must not hold a job.db yet.
        std::filesystem::create_directories(testing_support::sandboxRoot() / "Documents");
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, testing_support::sandboxRoot() / "Documents" / "job.db");
        // These are the default replies. A test that needs another answer registers the same path
        // again before its tap, as the gate test does with isSub.
        service.on("/like/msgSetReaded", Reply::success());
        service.on("/campusTalk/isSub", Reply::success({{"state", "1"}, {"url", ""}}));
        // Tier "1" sends the popup's join button to the upgrade screen; the gold popup test
        // replaces this reply with "2".
        service.on("/personal/baseinfo/getVip", Reply::success({{"vip", "1"}}));
        service.on("/behavior/record", Reply::success());
        // The search screen that a tile opens searches at once.
        service.on("/job/search", Reply::success({{"jobList", fnd::Value::array()}}));
        service.on("/newresume/interestJobs", Reply::success({{"jobList", fnd::Value::array()}}));
        service.on("/job/hotSearchKeyList", Reply::success({{"hotsearchkeys", fnd::Value::array()}}));
        // So does the job-fair list, after its subscription status.
        service.on("/like/subCampustalkMsg", Reply::success(fnd::Value::object()));
        service.on("/recruit/search", Reply::success({{"recruitList", fnd::Value::array()}}));

        home = BaseViewController::create();
        navigation = ui::NavigationController::create(home);
        navigation->setDelegate(recorder);
        window = ui::Window::create();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        testing_support::advance(1);
        grid = FunctionGridView::create(home);
        // Plays the part of the home screen's table: the toggle calls it, it counts the call and
        // lets the grid lay itself out again.
        grid->onReloadTable = [this] { ++reloads; grid->reloadData(); };
        // At 300 high the cell holds both states: expanded, the toggle ends at 240 + 34 = 274, so
        // taps on it and on the last row stay within the cell.
        cell = ui::View::create({0, 120, 320, 300});
        home->view()->addSubview(cell);
        // Drops whatever was recorded while the window came up, so that tests see only transitions
        // they cause.
        recorder->shown.clear();
    }

    // Gives work that is still due time to run while the database is open. The database object is
    // shared by the whole process, so it is closed before the next test puts its own job.db in
    // place.
    void TearDown() override
    {
        testing_support::advance(2);
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    // The list is chosen before the cell is filled, because the tiles show its entries. Calling
    // this again on the same cell is allowed: the layout test still finds 12 tiles after its
    // second build.
    void build(long long vip)
    {
        grid->setCareListForVip(vip);
        grid->initCareListUITableCell(*cell);
    }

    // Sign-in is just this entry in the user defaults; no login screen or service call is
    // involved. Tests that leave it out run as signed-out users, whose requests carry an empty
    // userId.
    static void signIn(const char* userId = "42")
    {
        Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", userId}, {"skin", "1"}}, "UserData");
    }

    // The page views logged so far (held back while no place is known), oldest first.
    static std::vector<std::string> pageViews()
    {
        std::vector<std::string> codes;
        // The key has no array until something is held, and the result is then an empty list.
        const auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        if (held.is_array()) {
            for (const auto& item : held) {
                const auto text = item.get<std::string>();
                // An entry starts with its code and a bar, so "110|..." gives "110". Without a
                // bar, find() returns npos and the whole text is kept.
                codes.push_back(text.substr(0, text.find('|')));
            }
        }
        return codes;
    }

    // Gives the position in the current tier's list, which is also the offset added to the tile,
    // title and badge tags; -1 when the tier has no such tile.
    int indexOf(const std::string& title) const
    {
        const auto& list = grid->careList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]["typeName"] == title)
                return static_cast<int>(i);
        }
        return -1;
    }

    // An ASSERT that fails in here ends only this helper, not the calling test, so the caller's
    // own checks on the top screen still run.
    void tapTile(const std::string& title)
    {
        const int index = indexOf(title);
        ASSERT_GE(index, 0) << title;
        // Tiles from index 4 on are hidden while collapsed. "我的宣讲会", for example, has index 6, so
        // the grid is expanded first; it then stays expanded for later taps in the same test.
        if (index >= 4 && grid->isDisplayAll() == 0)
            ui::Driver::tap(*grid->displayButton());
        auto tile = grid->careView()->viewWithTag(FunctionGridView::kTileTagBase + index);
        ASSERT_TRUE(tile);
        ui::Driver::tap(*tile);
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // The base picks the kind of view and the index picks the tile: kBadgeTagBase with 0 is the
    // badge of the first tile.
    std::shared_ptr<ui::View> tileView(int base, int index) const
    {
        return grid->careView()->viewWithTag(base + index);
    }

    // Members are destroyed in reverse order, so being declared first keeps the service alive
    // until the fixture has let go of its grid, window and screens.
    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::string webRoot;
    std::shared_ptr<BaseViewController> home;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<PushRecorder> recorder = std::make_shared<PushRecorder>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FunctionGridView> grid;
    std::shared_ptr<ui::View> cell;
    // Counts onReloadTable calls over the whole test; compare it with an earlier value rather than
    // with a fixed number.
    int reloads = 0;
};

TEST_F(FunctionGrid, GoldMembersSeeNineTilesAndEveryoneElseTenWithTheUpgrade)
{
    // Titles and types in display order. "null" is a piece of text here, not a missing value, and
    // "99" is shared by the job-fair and upgrade tiles, so a type does not identify a tile.
    const std::vector<std::pair<std::string, std::string>> gold{{"宣讲会", "2"}, {"在线培训", "null"}, {"简历", "null"},
        {"实习兼职", "null"}, {"招聘会", "99"}, {"微访谈", "8"}, {"我的宣讲会", "9"}, {"职位推荐", "6"}, {"附近工作", "7"}};
    // One grid goes through all three tiers, so each call has to replace the list: 9 entries for
    // tier 2, then 10 and again 10, never 19.
    for (const long long vip : {2LL, 1LL, 0LL}) {
        grid->setCareListForVip(vip);
        auto expected = gold;
        if (vip != 2)
            expected.emplace_back("会员升级", "99");
        // This has to be fatal, since the loop below indexes the grid's list by the expected size.
        ASSERT_EQ(grid->careList().size(), expected.size()) << "tier " << vip;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(grid->careList()[i]["typeName"], expected[i].first);
            EXPECT_EQ(grid->careList()[i]["type"], expected[i].second);
            EXPECT_EQ(grid->careList()[i]["msgCnt"], "0");
        }
    }
    EXPECT_TRUE(FunctionGridView::typeForSubImage("会员升级"));
    // This title answers true although none of the tier lists above contains it.
    EXPECT_TRUE(FunctionGridView::typeForSubImage("企业点评"));
    EXPECT_FALSE(FunctionGridView::typeForSubImage("其他"));
}

// Entries and blanks add up to 12, three rows of four: 9 + 3 for gold and 10 + 2 for the tier
// below.
struct LayoutCase {
    long long vip;
    int entries;
    int blanks;
};

TEST_F(FunctionGrid, CollapsedShowsTheFirstRowAndExpandedFillsRowsWithBlankTiles)
{
    for (const LayoutCase& layout : {LayoutCase{2, 9, 3}, LayoutCase{1, 10, 2}}) {
        SCOPED_TRACE(layout.entries);
        // The expectations below hold for the collapsed state only, so an expanded grid is toggled
        // back before it is built.
        if (grid->isDisplayAll() == 1)
            grid->disPlayBtnClick();
        build(layout.vip);
        // One row of 80 plus the 34 of the toggle makes 114.
        EXPECT_DOUBLE_EQ(grid->rowHeight(), 114);
        EXPECT_EQ(grid->careView()->frame(), (gfx::Rect{0, 1, 320, 80}));
        EXPECT_EQ(grid->displayButton()->frame(), (gfx::Rect{0, 80, 320, 34}));
        EXPECT_FALSE(grid->displayButton()->isSelected());
        // All 12 tiles exist even while collapsed, blanks included; the rows after the first are
        // merely hidden. Dereferencing the looked-up view relies on that.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(tileView(FunctionGridView::kTileTagBase, i)->isHidden(), i >= 4) << i;
        EXPECT_EQ(tileView(FunctionGridView::kTitleTagBase, 3)->displayedText(), "实习兼职");

        // The counter carries over from the first pass, so only the difference is checked.
        const int before = reloads;
        ui::Driver::tap(*grid->displayButton());
        EXPECT_EQ(reloads, before + 1) << "the home screen reloads its table";
        EXPECT_EQ(grid->isDisplayAll(), 1);
        EXPECT_DOUBLE_EQ(grid->rowHeight(), 270);
        // Three rows of 80 make 240, and the toggle moves down to start there.
        EXPECT_EQ(grid->careView()->frame(), (gfx::Rect{0, 1, 320, 240}));
        EXPECT_EQ(grid->displayButton()->frame(), (gfx::Rect{0, 240, 320, 34}));
        EXPECT_TRUE(grid->displayButton()->isSelected());
        for (int i = 0; i < 12; ++i) {
            auto tile = tileView(FunctionGridView::kTileTagBase, i);
            EXPECT_FALSE(tile->isHidden()) << i;
            // A blank is an ordinary tile view with nothing inside. With 9 entries these are tiles
            // 9, 10 and 11.
            EXPECT_EQ(tile->subviews().empty(), i >= layout.entries) << "blank tile " << i;
            // The integer division i / 4 gives the row before it is scaled: tile 6 lies in column
            // 2 of row 1, at x 160 and y 80.
            EXPECT_EQ(tile->frame(), (gfx::Rect{(i % 4) * 80.0, (i / 4) * 80.0, 80, 80}));
        }
        // On the second pass this also shows that building again did not stack a new set of tiles
        // on the old one.
        EXPECT_EQ(grid->careView()->subviews().size(), 12u);
        EXPECT_EQ(12 - layout.entries, layout.blanks);

        ui::Driver::tap(*grid->displayButton());
        EXPECT_DOUBLE_EQ(grid->rowHeight(), 114);
        EXPECT_TRUE(tileView(FunctionGridView::kTileTagBase, 4)->isHidden());
    }
}

TEST_F(FunctionGrid, BadgesShowCountsOfOneOrMore)
{
    // The two counts arrive on different sides of the list's creation: the recommended count is
    // set before and must still reach its entry, while the count for type "2" goes to an entry
    // that already exists.
    grid->setJobRecommendedCount(3);
    grid->setCareListForVip(2);
    grid->setMsgCntForType("2", "5");
    grid->initCareListUITableCell(*cell);
    const int recommend = indexOf("职位推荐");
    auto talkBadge = std::dynamic_pointer_cast<ui::Button>(tileView(FunctionGridView::kBadgeTagBase, 0));
    ASSERT_TRUE(talkBadge);
    EXPECT_FALSE(talkBadge->isHidden());
    EXPECT_EQ(talkBadge->currentTitle(), "5");
    EXPECT_TRUE(tileView(FunctionGridView::kBadgeTagBase, 1)->isHidden());
    // Index 7 lies in the second row. Its count of 3 is already in the list, but the badge stays
    // hidden along with its tile until the grid is expanded.
    EXPECT_TRUE(tileView(FunctionGridView::kBadgeTagBase, recommend)->isHidden()) << "collapsed";
    EXPECT_EQ(grid->careList()[static_cast<std::size_t>(recommend)]["msgCnt"], "3");

    ui::Driver::tap(*grid->displayButton());
    auto recommendBadge = std::dynamic_pointer_cast<ui::Button>(tileView(FunctionGridView::kBadgeTagBase, recommend));
    EXPECT_FALSE(recommendBadge->isHidden());
    EXPECT_EQ(recommendBadge->currentTitle(), "3");

    // Going from 3 back to 0 must hide a badge that was on show, not leave the old number
    // standing.
    grid->setJobRecommendedCount(0);
    grid->reloadData();
    EXPECT_TRUE(tileView(FunctionGridView::kBadgeTagBase, recommend)->isHidden());
}

TEST_F(FunctionGrid, EveryTileTapFirstMarksItsMessagesRead)
{
    build(1);
    // These are the types as sent, in tile order for tier 1. The three entries whose list type is
    // "null" go out as "0"; the others go out unchanged.
    const std::vector<std::string> types{"2", "0", "0", "0", "99", "8", "9", "6", "7", "99"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Popping, waiting and only then clearing keeps most traffic of the previous round out of
        // this one; the filter below removes the rest.
        navigation->popToRootViewController(false);
        testing_support::advance(1);
        service.clearRequests();
        tapTile(grid->careList()[i]["typeName"].get<std::string>());
        // Service calls of the grid only: pages that the tiles open load from the same host, and
        // the career-talk and job search screens' own searches may still arrive from the round before.
        auto requests = service.requests();
        // Works on a copy of the request list. Plain page loads have no envelope, which is how
        // they are told apart from service calls.
        std::erase_if(requests, [](const loopback::ReceivedRequest& request) {
            return !request.envelope || request.serviceMethod == "/campusTalk/search"
                || request.serviceMethod == "/job/search" || request.serviceMethod == "/newresume/interestJobs"
                || request.serviceMethod == "/job/hotSearchKeyList" || request.serviceMethod == "/like/subCampustalkMsg"
                || request.serviceMethod == "/recruit/search";
        });
        ASSERT_FALSE(requests.empty()) << i;
        // The front is the oldest request left, so the read mark has to go out ahead of any other
        // call of the same tap, such as a membership check.
        EXPECT_EQ(requests.front().serviceMethod, "/like/msgSetReaded") << i;
        ASSERT_TRUE(requests.front().parameter) << i;
        EXPECT_EQ((*requests.front().parameter)["type"], types[i]) << i;
        EXPECT_EQ((*requests.front().parameter)["userId"], "") << i;
    }
}

// The tap is logged as "106" whether or not a user is signed in. Signed out, the login screen is
// pushed without animation; signed in, the list opens with animation and a further "40" is logged.
TEST_F(FunctionGrid, RecommendationsAskSignedOutUsersToSignInFirst)
{
    build(1);
    tapTile("职位推荐");
    EXPECT_EQ(pageViews(), (std::vector<std::string>{"106"}));
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(top());
    ASSERT_TRUE(login);
    // The home screen, not the grid, is the login screen's delegate.
    EXPECT_EQ(login->delegate(), home);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
    ASSERT_FALSE(recorder->shown.empty());
    EXPECT_FALSE(recorder->shown.back().animated);

    navigation->popToRootViewController(false);
    testing_support::advance(1);
    signIn("42");
    tapTile("职位推荐");
    // "37" is the list's own page view as it loads.
    EXPECT_EQ(pageViews(), (std::vector<std::string>{"106", "106", "40", "37"}));
    auto list = std::dynamic_pointer_cast<JobRecommendedViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->userId(), "42");
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    EXPECT_TRUE(recorder->shown.back().animated);
    const auto marked = service.requestsFor("/like/msgSetReaded");
    // One mark for each tap: the first was sent with no user, the last with "42".
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ((*marked.back().parameter)["userId"], "42");
}

// One answer from the membership gate and what the tap must lead to. Popup and Nothing both leave
// the home screen on top and differ only in whether the panel is there.
struct GateCase {
    const char* name;
    long long vip;
    std::function<Reply()> reply;
    enum class Opens { Popup, MyTalks, Schools, Nothing } opens;
};

// Only tier 2 with a successful reply gets through: state "1" opens the user's talks and "0" the
// school list. Any other readable answer brings up the popup, even a refusal that carries state
// "1". An answer that cannot be read, or none at all, changes nothing on screen.
TEST_F(FunctionGrid, MyCareerTalksPassesTheMembershipGate)
{
    const std::vector<GateCase> cases{
        {"white member, following", 1, [] { return Reply::success({{"state", "1"}}); }, GateCase::Opens::Popup},
        {"white member, not following", 1, [] { return Reply::success({{"state", "0"}}); }, GateCase::Opens::Popup},
        {"gold, following", 2, [] { return Reply::success({{"state", "1"}}); }, GateCase::Opens::MyTalks},
        {"gold, not following", 2, [] { return Reply::success({{"state", "0"}}); }, GateCase::Opens::Schools},
        {"gold, refused", 2, [] { return Reply::envelope(3001, "失败", {{"state", "1"}}); }, GateCase::Opens::Popup},
        {"gold, another state", 2, [] { return Reply::success({{"state", "2"}}); }, GateCase::Opens::Popup},
        {"not JSON", 2, [] { return Reply::raw("<html>busy</html>"); }, GateCase::Opens::Nothing},
        {"transport failure", 2, [] { return Reply::dropConnection(); }, GateCase::Opens::Nothing},
    };
    signIn("42");
    for (const GateCase& gate : cases) {
        SCOPED_TRACE(gate.name);
        // Closes the popup an earlier case may have left; otherwise the panel lookup below would
        // find that old one.
        grid->cancelBtnClick();
        navigation->popToRootViewController(false);
        testing_support::advance(1);
        service.clearRequests();
        service.on("/campusTalk/isSub", gate.reply());
        build(gate.vip);
        tapTile("我的宣讲会");
        // There is no wait after the tap, so the reply must have been handled by the time
        // tapTile() returns.
        const auto asked = service.requestsFor("/campusTalk/isSub");
        ASSERT_EQ(asked.size(), 1u);
        // The parameter is compared in readable form; the separate flag tells that it was
        // enciphered on the way.
        EXPECT_EQ(*asked.front().parameter, (fnd::Value{{"userId", "42"}}));
        EXPECT_TRUE(asked.front().parameterWasEnciphered);
        const bool popup = home->view()->viewWithTag(FunctionGridView::kPopupPanelTag) != nullptr;
        EXPECT_EQ(popup, gate.opens == GateCase::Opens::Popup);
        switch (gate.opens) {
        case GateCase::Opens::MyTalks: {
            auto talks = std::dynamic_pointer_cast<CareerTalkListViewController>(top());
            ASSERT_TRUE(talks);
            EXPECT_EQ(talks->flag(), "0");
            break;
        }
        case GateCase::Opens::Schools: {
            auto schools = std::dynamic_pointer_cast<SelectUniversityViewController>(top());
            ASSERT_TRUE(schools);
            EXPECT_TRUE(schools->isFromCustom());
            break;
        }
        default:
            EXPECT_EQ(top(), home);
        }
    }
    const auto views = pageViews();
    // Each of the eight taps logs "110" once, whatever the gate says. Only this code is counted,
    // because the screens that open may log views of their own.
    EXPECT_EQ(std::count(views.begin(), views.end(), "110"), static_cast<long>(cases.size()));
}

// Being signed out is found before the membership question is asked, so even a gold tier makes no
// isSub call, yet the tap is still logged.
TEST_F(FunctionGrid, MyCareerTalksSignedOutAsksForSignInWithoutTheGate)
{
    build(2);
    tapTile("我的宣讲会");
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_TRUE(service.requestsFor("/campusTalk/isSub").empty());
    EXPECT_EQ(pageViews(), (std::vector<std::string>{"110"}));
}

// The join button asks for the tier anew. With the default reply "1" it pushes the upgrade screen
// and leaves the panel in place; only the back button or a tap outside the panel closes it.
TEST_F(FunctionGrid, MemberPopupOffersTheUpgradeAndStaysForWhiteMembers)
{
    signIn("42");
    build(1);
    tapTile("我的宣讲会");
    auto panel = home->view()->viewWithTag(FunctionGridView::kPopupPanelTag);
    ASSERT_TRUE(panel);
    // 20 + 280 + 20 centres the panel in the 320-wide screen.
    EXPECT_EQ(panel->frame(), (gfx::Rect{20, 150, 280, 215}));
    ASSERT_TRUE(grid->checkbgview());
    EXPECT_EQ(grid->checkbgview()->frame(), home->view()->frame());
    ASSERT_TRUE(ui::ViewQuery::findByText(*panel, "定制您关心学校的最新宣讲会是金领会员特权，升级后可永久免费使用"));

    auto join = ui::ViewQuery::findByText(*panel, "选择您所关心的学校");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->frame(), (gfx::Rect{0, 135, 280, 34}));
    ui::Driver::tap(*join);
    EXPECT_EQ(service.requestsFor("/personal/baseinfo/getVip").size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UpgradeViewController>(top()));
    EXPECT_TRUE(home->view()->viewWithTag(FunctionGridView::kPopupPanelTag)) << "still there on the way back";

    navigation->popToRootViewController(false);
    testing_support::advance(1);
    // The pointer fetched before the push is used again, so this must be the same panel, not a new
    // one.
    auto back = ui::ViewQuery::findByText(*panel, "返回");
    ASSERT_TRUE(back);
    ui::Driver::tap(*back);
    EXPECT_FALSE(home->view()->viewWithTag(FunctionGridView::kPopupPanelTag));
    EXPECT_FALSE(grid->checkbgview());

    tapTile("我的宣讲会");
    // The panel ends at 150 + 215 = 365, so a tap at 450 lands below it, on the layer behind.
    ui::Driver::tapAt({160, 450});
    EXPECT_FALSE(home->view()->viewWithTag(FunctionGridView::kPopupPanelTag)) << "a tap on the dim layer closes it";
}

TEST_F(FunctionGrid, MemberPopupTakesGoldMembersToTheSchools)
{
    signIn("42");
    build(1);
    tapTile("我的宣讲会");
    // The grid was built for tier 1, which is why the popup appears at all. The fresh answer "2"
    // then outweighs that tier: the popup closes and the schools open.
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", "2"}}));
    auto join = ui::ViewQuery::findByText(*home->view(), "选择您所关心的学校");
    ASSERT_TRUE(join);
    ui::Driver::tap(*join);
    auto schools = std::dynamic_pointer_cast<SelectUniversityViewController>(top());
    ASSERT_TRUE(schools);
    EXPECT_TRUE(schools->isFromCustom());
    EXPECT_FALSE(home->view()->viewWithTag(FunctionGridView::kPopupPanelTag));
}

TEST_F(FunctionGrid, TilesOpenTheirScreensAndLogTheirPageViews)
{
    // The nearby-jobs tile joins these two texts with a comma, longitude first, and keeps their
    // six decimals.
    Common::setStringToUserDefaultsWithKey("116.400000", "LOCATION_Longitude");
    Common::setStringToUserDefaultsWithKey("39.900000", "LOCATION_Latitude");
    struct Case {
        const char* title;
        // The exact page views in order; an empty list means that opening the tile must log
        // nothing.
        std::vector<std::string> views;
        std::function<void(const std::shared_ptr<ui::ViewController>&)> check;
    };
    const auto webPage = [this](const std::string& path) {
        // The path is captured by value because the closure is called long after the argument is
        // gone.
        return [this, path](const std::shared_ptr<ui::ViewController>& screen) {
            auto page = std::dynamic_pointer_cast<ShareWebViewController>(screen);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url(), webRoot + path);
            for (const auto& flag : {page->isCheckLogin(), page->isShowNav(), page->NavTitle(), page->isPassPort(),
                                     page->isOrginURL()})
                EXPECT_EQ(flag, "0");
        };
    };
    // Covers the tier 1 tiles except "职位推荐" and "我的宣讲会", whose sign-in and membership steps have
    // tests of their own.
    const std::vector<Case> cases{
        {"宣讲会", {"38"}, [](const auto& screen) { EXPECT_TRUE(std::dynamic_pointer_cast<CareerTalkViewController>(screen)); }},
        {"招聘会", {"39"}, [](const auto& screen) {
             auto fairs = std::dynamic_pointer_cast<JobTypeViewController>(screen);
             ASSERT_TRUE(fairs);
             EXPECT_EQ(fairs->typeID(), 3);
             EXPECT_EQ(fairs->flag(), 0);
         }},
        {"附近工作", {"107"}, [](const auto& screen) {
             auto nearby = std::dynamic_pointer_cast<AroundJobViewController>(screen);
             ASSERT_TRUE(nearby);
             EXPECT_EQ(nearby->geoCoord(), "116.400000,39.900000");
         }},
        {"微访谈", {}, webPage("/touch/zt/nwft/index")},
        {"在线培训", {}, webPage("/touch/zt/pxpd/index")},
        {"实习兼职", {"5", "34", "35"}, [this](const auto& screen) {
             auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(screen);
             ASSERT_TRUE(search);
             EXPECT_EQ(search->strKey(), "");
             EXPECT_EQ(search->pushFlag(), 0);
             EXPECT_EQ(search->isParttimeAndInterShip(), 1);
             // The back button seen on a pushed screen belongs to the screen beneath it, so the
             // blank title is looked for on the home screen.
             ASSERT_TRUE(home->navigationItem().backBarButtonItem());
             EXPECT_EQ(home->navigationItem().backBarButtonItem()->title(), "");
         }},
        {"简历", {"40"}, [this](const auto& screen) {
             auto resume = std::dynamic_pointer_cast<SumeWebView>(screen);
             ASSERT_TRUE(resume);
             EXPECT_EQ(resume->url(), webRoot + "/resume/mynewresume");
             EXPECT_EQ(resume->NavTitle(), "0");
             EXPECT_TRUE(resume->popBack());
         }},
        {"会员升级", {"146"}, [](const auto& screen) { EXPECT_TRUE(std::dynamic_pointer_cast<UpgradeViewController>(screen)); }},
    };
    signIn("42");
    build(1);
    for (const Case& tile : cases) {
        SCOPED_TRACE(tile.title);
        navigation->popToRootViewController(false);
        testing_support::advance(1);
        // Emptying the log for each tile, after the pop has settled, allows an exact comparison
        // below.
        fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
        tapTile(tile.title);
        // Fatal because the lines below rely on a push: they read the last recorded transition and
        // check the new screen.
        ASSERT_NE(top(), home);
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        EXPECT_TRUE(recorder->shown.back().animated);
        EXPECT_EQ(pageViews(), tile.views);
        tile.check(top());
    }
    // The record may arrive later, so the test waits for it. That the first one carries "146"
    // shows that no view of the seven earlier tiles was sent before it.
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor("/behavior/record").empty(); }));
    EXPECT_EQ((*service.requestsFor("/behavior/record").front().parameter)["logs"]["type"], "146");
}

TEST_F(FunctionGrid, UpgradeAsksSignedOutUsersToSignIn)
{
    build(1);
    tapTile("会员升级");
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(top()));
    EXPECT_EQ(pageViews(), (std::vector<std::string>{"146"}));
}

// Seconds are cut off, not rounded: 14:30:59 gives 14:30. Midnight stays 00 and afternoon hours
// stay above 12. A date without a time, month 13 and empty text give no value. Plain TEST
// suffices, as the function is static and needs no fixture.
TEST(FunctionGridDates, CareerTalkTimesKeepTheTwentyFourHourClock)
{
    EXPECT_EQ(FunctionGridView::convertDate("2015-03-10 14:30:59"), "2015-03-10 14:30");
    EXPECT_EQ(FunctionGridView::convertDate("2015-03-10 00:05:00"), "2015-03-10 00:05");
    EXPECT_EQ(FunctionGridView::convertDate("2015-03-10 12:00:00"), "2015-03-10 12:00");
    EXPECT_EQ(FunctionGridView::convertDate("2015-03-10"), std::nullopt);
    EXPECT_EQ(FunctionGridView::convertDate("2015-13-10 14:30:00"), std::nullopt);
    EXPECT_EQ(FunctionGridView::convertDate(""), std::nullopt);
}

} // namespace
