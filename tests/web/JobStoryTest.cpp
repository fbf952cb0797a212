/*
 * Checks a web page screen: the address it loads when signed out and signed in, what its script
 * commands open, and the native picture list it can lay out. open() waits for the loaded page,
 * decide() hands the screen a link as the web view would, top() looks at what was pushed, and
 * comeBack() pops it and lets the page appear again. That reappearance matters, because the page
 * then asks for a new ticket and reloads unless isNotLoad was set when the other screen opened.
 * Tickets are counted at the service, which shows whether a reload was started.
 */
#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/JobForumViewController.h"
#include "jobs/PartTimeViewController.h"
#include "model/EntPic.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "search/AdvancedJobsViewController.h"
#include "search/EntPicSearchViewController.h"
#include "share/ShareViewController.h"
#include "tests/web/ServiceScreenFixture.h"
#include "web/EntPicViewCell.h"
#include "web/JobStoryViewController.h"

#include <algorithm>
#include <functional>

namespace {

// The job-talk page against a loopback service that is also the web host, signed in as 1001,
// serving the sample service's own job-talk page.
class JobStoryTest : public ServiceScreenFixture {
protected:
    // The same page is served under both paths, since a signed-in user enters through the login
    // path and a signed-out one goes straight to the page.
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        const auto page = fnd::FileManager::defaultManager().textContents(
            std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / ".." / "tools/sample-service/web/touch/quorlcampus/postsaid/index.html");
        ASSERT_TRUE(page);
        // The ticket contains an ampersand. Put into an address without encoding it would split
        // into two parameters, so the tests can tell whether it was encoded.
        service.on("/inviteCode/getTicks", loopback::Reply::success({{"ticks", "T&1"}}));
        service.on("/inviteCode/getShareText", loopback::Reply::success({{"text", "分享"}}));
        service.onPath("/touch/teach/login", loopback::Reply::raw(*page));
        service.onPath("/touch/quorlcampus/postsaid", loopback::Reply::raw(*page));
    }

    // Writes the whole user record anew. The tests for the signed-out state remove the record
    // under the same key.
    static void signInWithSkin(const std::string& skin)
    {
        Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}, {"skin", skin}}, UserDataManager::kUserDataKey);
    }

    // Pushes a fresh page and waits until it shows the job-talk site.
    std::shared_ptr<JobStoryViewController> open()
    {
        // A fresh empty root makes the stack exactly two deep after the push, so a size of 1 later
        // means that the page has left.
        showRoot(ui::ViewController::create());
        auto page = push(JobStoryViewController::create());
        // The request is tested first, because before the ticket's reply there is nothing loading
        // and a look at isLoading() alone would end the wait too early. The title confirms that
        // the right page arrived.
        EXPECT_TRUE(testing_support::runUntil(
            [&] { return page->web()->request() && !page->web()->isLoading() && page->web()->pageTitle() == "职说"; },
            10));
        return page;
    }

    // The result is the page's answer on whether the web view may load the address. A command
    // gives false, having been handled or ignored on the way. A mainDocument other than the
    // default makes the request look as if it came from a frame.
    static bool decide(JobStoryViewController& page, const std::string& address, const std::string& mainDocument = "")
    {
        auto request = ui::URLRequest::withURL(address);
        request.mainDocumentURL = mainDocument;
        return page.webViewShouldStartLoadWithRequestNavigationType(*page.web(), request,
                                                                    ui::WebViewNavigationType::LinkClicked);
    }

    // Null when the top screen is of another type, so the call can be the condition of a wait as
    // well as the access afterwards.
    template <typename Screen>
    std::shared_ptr<Screen> top()
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    // Back from the screen a command opened, with the page's appearance handled.
    void comeBack(JobStoryViewController& page)
    {
        // Popped without animation, then run until quiet, so that a ticket request caused by the
        // reappearance is already counted when the caller looks.
        navigation->popViewController(false);
        ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController().get() == &page; }, 5));
        testing_support::runUntilQuiet();
    }

    // Counts from the start of the test, so a test that opens several pages compares with the
    // number it noted before.
    std::size_t ticketAsks() const { return service.requestsFor("/inviteCode/getTicks").size(); }
};

TEST_F(JobStoryTest, SignedOutTheSiteOpensInItsOwnColourWithoutATicket)
{
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    auto page = open();
    EXPECT_EQ(page->web()->request()->url, service.url("/touch/quorlcampus/postsaid?bgcolor=2"));
    // A request that went out late would be missed without this wait, and the zero would prove
    // nothing.
    testing_support::runUntilQuiet();
    EXPECT_EQ(ticketAsks(), 0u);
    EXPECT_EQ(page->title(), "职说");
    // Over everything on the key window, below the status bar, while shown.
    EXPECT_EQ(page->web()->superview(), ui::Application::shared().keyWindow());
    const auto screen = ui::Screen::main().bounds();
    EXPECT_EQ(page->web()->frame(), (gfx::Rect{0, 20, screen.width(), screen.height() - 20}));
    // The web view sits on the window and not in the screen's own view, so popping the screen does
    // not take it along; it has to be removed separately.
    navigation->popViewController(false);
    EXPECT_TRUE(testing_support::runUntil([&] { return !page->web()->superview(); }, 5));
}

// Skins 1 and 2 trade places as colours, while 4 stays 4. The page's path is a parameter of the
// login address, so its own "?" and "=" are encoded too: "?bgcolor=2" becomes "%3Fbgcolor%3D2".
// Otherwise the colour would not be carried inside the path.
TEST_F(JobStoryTest, SignedInTheSiteIsEnteredWithATicketAndTheSkinsColour)
{
    const struct {
        std::string skin, colour;
    } cases[] = {{"1", "2"}, {"2", "1"}, {"4", "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        signInWithSkin(c.skin);
        // The service lives on through all cases, so the count is taken anew before each page
        // opens.
        const auto asked = ticketAsks();
        auto page = open();
        ASSERT_EQ(ticketAsks(), asked + 1);
        EXPECT_EQ(service.requestsFor("/inviteCode/getTicks").back().parameter, (fnd::Value{{"userId", "1001"}}));
        // The ticket and the page's path with its colour, each encoded, then the build.
        EXPECT_EQ(page->web()->request()->url,
            service.url("/touch/teach/login?ticks=T%261&s=%2Ftouch%2Fquorlcampus%2Fpostsaid%3Fbgcolor%3D" + c.colour
                        + "&iv=" + Common::getAppVersion()));
        // The page keeps the ticket as it was received; only the address has the encoded form.
        EXPECT_EQ(page->ticks(), "T&1");
        if (c.skin == "1")
            testing_support::keepPicture(ui::Screen::main().snapshot(), "job-talk.png");
    }
}

TEST_F(JobStoryTest, ScreensThePageOpensKeepItOnReturnExceptTheReports)
{
    signInWithSkin("1");
    auto page = open();
    // The page's own script, defined after its load, asks through the bridge.
    ASSERT_TRUE(page->web()->tapLink("他们正在招的职位"));
    ASSERT_TRUE(testing_support::runUntil([&] { return top<PartTimeViewController>() != nullptr; }, 5));
    EXPECT_EQ(top<PartTimeViewController>()->JobID(), "770201");
    // Set to 1 as the job opens. The return uses it up, setting it to 0, and in exchange asks for
    // no ticket.
    EXPECT_EQ(page->isNotLoad(), 1);
    comeBack(*page);
    EXPECT_EQ(page->isNotLoad(), 0);
    EXPECT_EQ(ticketAsks(), 1u) << "no new ticket, no reload";

    ASSERT_TRUE(page->web()->tapLink("我的测评报告"));
    ASSERT_TRUE(testing_support::runUntil([&] { return top<JobExamViewController>() != nullptr; }, 5));
    EXPECT_TRUE(top<JobExamViewController>()->isDisplayResult());
    // The reports leave it at 0, so the return counts as a fresh entry: the number of tickets goes
    // from 1 to 2.
    EXPECT_EQ(page->isNotLoad(), 0);
    comeBack(*page);
    EXPECT_EQ(ticketAsks(), 2u) << "a new ticket";
}

TEST_F(JobStoryTest, CommandsOfTheJobTalkPages)
{
    signInWithSkin("1");
    auto page = open();
    // Noted here so that the last check can show that none of the commands made the web view load
    // anything.
    const auto shown = page->web()->request()->url;

    // The value of strShare arrives in the panel as its invite code.
    EXPECT_FALSE(decide(*page, "objc://invitefriends?title=t&strShare=x"));
    auto panel = top<ShareViewController>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->flag(), 0) << "the panel checks the phone binding itself";
    EXPECT_EQ(panel->inviteCode(), "x");
    EXPECT_EQ(panel->key(), "SHARE_CONTENT_CLIENT");
    comeBack(*page);

    // The address given with the command is passed over: the page keeps its own, and the binding
    // screen gets no delegate to report to.
    EXPECT_FALSE(decide(*page, "objc://bindPhone?url=/elsewhere"));
    auto binding = top<BindingViewController>();
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->flag(), 1);
    EXPECT_FALSE(binding->delegate());
    EXPECT_EQ(page->url(), service.url("/touch/quorlcampus/postsaid")) << "no address is read";
    comeBack(*page);

    // The keyword follows the command's parameter name directly, without an equals sign, and is
    // percent-encoded. The bytes E9 94 80 E5 94 AE are the UTF-8 form of "销售".
    EXPECT_FALSE(decide(*page, "objc://searchkeywords?keywords%E9%94%80%E5%94%AE"));
    ASSERT_TRUE(top<EntPicSearchViewController>());
    EXPECT_TRUE(showsText("销售"));
    comeBack(*page);

    // The in-app page's own commands, lookalikes and a frame's commands: never loaded, nothing opens.
    for (const auto& [address, frame] : std::vector<std::pair<std::string, std::string>>{
             {"objc://showReply?code=1", ""}, {"objc://resultindex?index3", ""},
             {"objc://inviteEducationFriends?strShare=x", ""}, {"objc://backup", ""},
             {"objc://checkinvite", "http://other.example/"}}) {
        SCOPED_TRACE(address);
        // The last of these is a command the page might know, but its main document is another
        // address, so it is ignored. isNotLoad has to stay 0 as well, or the next return would
        // skip its reload for no reason.
        EXPECT_FALSE(decide(*page, address, frame));
        testing_support::runUntilQuiet();
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(page->isNotLoad(), 0);
    }
    // Pages whose address merely ends like a command load.
    EXPECT_TRUE(decide(*page, service.url("/a/back")));
    EXPECT_TRUE(decide(*page, service.url("/a/bindPhone")));

    // Comes last because it closes the page. The local pointer keeps the page alive, so its
    // request can still be read afterwards.
    EXPECT_FALSE(decide(*page, "objc://back"));
    EXPECT_TRUE(testing_support::runUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
    EXPECT_EQ(page->web()->request()->url, shown) << "nothing loaded";
}

// The page makes itself the delegate of the sign-in screen, so it can be told of the outcome.
TEST_F(JobStoryTest, SignedOutTheLoginCommandOffersTheSignIn)
{
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    auto page = open();
    EXPECT_FALSE(decide(*page, "objc://loginmethod?url=x"));
    auto signIn = top<UserLoginViewController>();
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->delegate(), page);
    EXPECT_TRUE(signIn->hidesBottomBarWhenPushed());
}

TEST_F(JobStoryTest, OnlyTheTicketsReplyMovesThePage)
{
    signInWithSkin("1");
    auto page = open();
    const auto shown = page->web()->request()->url;
    // The reply with the share text also ends the waiting state, but it must not touch the address
    // shown.
    page->getStatusData();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->waiting(); }, 10));
    EXPECT_EQ(service.requestsFor("/inviteCode/getShareText").back().parameter,
              (fnd::Value{{"key", "IOS_NONE_SUBPAGE_VERSION"}}));
    testing_support::runUntilQuiet();
    EXPECT_EQ(page->web()->request()->url, shown);

    // A refused ticket leaves the page as it is, without a word.
    service.on("/inviteCode/getTicks", loopback::Reply::envelope(2001, "失败"));
    page->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->waiting(); }, 10));
    testing_support::runUntilQuiet();
    EXPECT_EQ(page->web()->request()->url, shown);
    EXPECT_TRUE(alerts().empty());
}

// The page is closed while its ticket is still on the way. open() is not used here because it
// would wait for the page to load, and by then the reply is long in.
TEST_F(JobStoryTest, NoReplyReachesAClosedPage)
{
    signInWithSkin("1");
    // Held back for 0.4 seconds, which leaves time to pop the page after the request was seen. The
    // later wait of 0.8 seconds is longer, so the reply falls inside it.
    service.on("/inviteCode/getTicks", loopback::Reply::success({{"ticks", "T"}}).after(0.4));
    showRoot(ui::ViewController::create());
    auto page = push(JobStoryViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return ticketAsks() == 1; }, 5));
    // The weak pointer shows whether the request keeps the page alive. The test's own pointer has
    // to be reset for that, and the web view is held separately so that it can be examined once
    // the page is gone.
    std::weak_ptr<JobStoryViewController> gone = page;
    auto web = page->web();
    navigation->popViewController(false);
    page.reset();
    testing_support::runUntilQuiet(0.8);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(web->request()) << "nothing loaded";
}

// The fields that do not vary have recognisable values: a cell shows either the company name or
// the title, and an opened article must carry the id 301.
std::shared_ptr<EntPic> item(const std::string& type, const std::string& option, const std::string& tag = "")
{
    return EntPic::create({{"type", type}, {"entName", "某某科技"}, {"title", "从实习生到正式员工：我的第一年"},
                           {"viewCnt", "128"}, {"tagText", tag}, {"showOption", option}, {"articleId", "301"}});
}

TEST_F(JobStoryTest, ThePictureListLaysOutItsItemsByTheirShowOption)
{
    auto page = JobStoryViewController::create();
    // Two groups give three sections, because section 0 is kept for the header pictures. The first
    // group's three items are therefore the rows of section 1.
    page->setGroupList({{item("5", "1", "热门"), item("1", "2"), item("1", "0")}, {item("4", "0"), item("8", "0")}});
    EXPECT_EQ(page->numberOfSections(), 3);
    EXPECT_EQ(page->numberOfRows(0), 1);
    EXPECT_EQ(page->numberOfRows(1), 3);
    EXPECT_EQ(page->rowHeight(0, 0), 0) << "no header pictures";
    EXPECT_EQ(page->headerHeight(0), 0);
    EXPECT_EQ(page->headerHeight(2), 10);

    auto table = ui::TableView::create(gfx::Rect{0, 0, 320, 480});
    // The options are 1, 2 and 0 in this order: a small picture with the text moved right to x =
    // 85, a big picture in a row 227 high, and text alone. Row 0, of type 5, shows the company
    // name as its title, while the rows of type 1 show the item's title.
    const struct {
        int row;
        double height;
        bool small, big, tag;
        std::string title;
        gfx::Point titleAt;
        double titleWidth;
        gfx::Rect iconAt;
        double countY;
    } rows[] = {
        {0, 80, true, false, true, "某某科技", {85, 10}, 220, {85, 60, 16, 10}, 53},
        {1, 227, false, true, false, "从实习生到正式员工：我的第一年", {20, 10}, 280, {20, 50, 16, 10}, 43},
        {2, 80, false, false, false, "从实习生到正式员工：我的第一年", {20, 10}, 280, {20, 60, 16, 10}, 53},
    };
    std::vector<std::shared_ptr<ui::TableViewCell>> kept;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(page->rowHeight(1, r.row), r.height);
        auto cell = std::dynamic_pointer_cast<EntPicViewCell>(page->cellForRow(*table, 1, r.row));
        ASSERT_TRUE(cell);
        kept.push_back(cell);
        EXPECT_EQ(cell->titleLab()->text(), r.title);
        EXPECT_EQ(cell->priseNumLab()->text(), "128");
        EXPECT_EQ(cell->titleImg()->isHidden(), !r.small);
        EXPECT_EQ(cell->bigPic()->isHidden(), !r.big);
        EXPECT_EQ(cell->hotTag()->isHidden(), !r.tag);
        EXPECT_EQ(cell->titleLab()->frame().origin, r.titleAt);
        EXPECT_EQ(cell->titleLab()->frame().width(), r.titleWidth);
        // The height follows from the text at that width, so it is compared with the label's own
        // measure and not with a number that depends on the font.
        EXPECT_EQ(cell->titleLab()->frame().height(), cell->titleLab()->fittedHeight(r.titleWidth));
        EXPECT_EQ(cell->priseImg()->frame(), r.iconAt);
        // The count starts 3 points after the icon. In row 0 that is 85 + 16 + 3 = 104.
        EXPECT_EQ(cell->priseNumLab()->frame(), (gfx::Rect{r.iconAt.maxX() + 3, r.countY, 100, 24}));
        // The divider is the lowest half point of the row: in a row 80 high it lies at 79.5.
        EXPECT_EQ(cell->line()->frame(), (gfx::Rect{20, r.height - 0.5, 280, 0.5}));
        // The section's outer lines on its first and last rows only; the last row has no divider.
        EXPECT_EQ(cell->topLine()->isHidden(), r.row != 0);
        EXPECT_EQ(cell->bottomLine()->isHidden(), r.row != 2);
        EXPECT_EQ(cell->line()->isHidden(), r.row == 2);
    }
    // A reused cell keeps nothing of its last item.
    auto reused = std::dynamic_pointer_cast<EntPicViewCell>(kept[0]);
    // This cell had a small picture, a tag and the section's top line. It is filled with a plain
    // item from the middle of a section, so whatever is not put back would show here. The image
    // itself must be gone, not just hidden.
    reused->fill(*item("1", "0"), false, false);
    EXPECT_TRUE(reused->hotTag()->isHidden());
    EXPECT_TRUE(reused->titleImg()->isHidden());
    EXPECT_FALSE(reused->titleImg()->image());
    EXPECT_TRUE(reused->topLine()->isHidden());

    showRoot(ui::ViewController::create());
    push(page);
    // Each entry names a row and what its item must open: type 1 the article with its id and type,
    // type 4 the job search, type 8 the forum.
    const struct {
        int section, row;
        std::function<bool()> opened;
    } taps[] = {
        {1, 1, [&] {
             auto article = top<ArticleDetailViewController>();
             return article && article->articleID() == "301" && article->type() == "1";
         }},
        {2, 0, [&] { return top<AdvancedJobsViewController>() != nullptr; }},
        {2, 1, [&] { return top<JobForumViewController>() != nullptr; }},
    };
    for (const auto& tap : taps) {
        // Section and row are joined into one number for the failure message, so 21 is row 1 of
        // section 2.
        SCOPED_TRACE(tap.section * 10 + tap.row);
        page->didSelectItem(tap.section, tap.row);
        EXPECT_TRUE(testing_support::runUntil(tap.opened, 5));
        EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
        comeBack(*page);
    }
    // Still the article's row after two further taps, so the taps on the other two types did not
    // overwrite it.
    EXPECT_EQ(page->indexPathRow(), (std::pair{1, 1}));
}

TEST_F(JobStoryTest, HeaderPicturesRouteTheirLinksButNeverToTheActivityZone)
{
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    showRoot(ui::ViewController::create());
    auto page = push(JobStoryViewController::create());
    // The parts of a link are separated by bars. The second one must open a job with type 2 and id
    // 12345, the first one nothing.
    page->setImageList(fnd::Value::array({{{"iosLink", "huodongzhuanqu|"}}, {{"iosLink", "zhiweixiangqing|2|12345"}}}));
    // With pictures set the header row is 160 high; without them it was 0 in the test before.
    EXPECT_EQ(page->rowHeight(0, 0), 160);
    // Counts only the held log entries that begin with "135|", so other entries in the same list
    // do not disturb the numbers.
    const auto logged = [] {
        auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        return std::count_if(held.begin(), held.end(),
                             [](const fnd::Value& entry) { return fnd::stringValue(entry).starts_with("135|"); });
    };
    // The argument is a horizontal offset: 0 falls on the first picture and 320 on the second.
    page->clickWebView(0);
    testing_support::runUntilQuiet();
    EXPECT_EQ(navigation->topViewController(), page);
    // The tap is logged even though its link leads nowhere, so logging does not depend on a screen
    // being opened.
    EXPECT_EQ(logged(), 1);
    page->clickWebView(320);
    ASSERT_TRUE(testing_support::runUntil([&] { return top<PartTimeViewController>() != nullptr; }, 5));
    EXPECT_EQ(top<PartTimeViewController>()->JobID(), "12345");
    EXPECT_EQ(top<PartTimeViewController>()->typeID(), 2);
    EXPECT_EQ(logged(), 2);
}

// Needs no fixture, since the script comes from a static method. Its beginning and end are
// compared to the letter, spaces included, so a change in the layout of the script text fails here
// too. The three names that must be absent belong to commands this page does not offer.
TEST(JobStoryScriptTest, DefinesTheJobTalkCommandsOnly)
{
    const auto script = JobStoryViewController::pageScript();
    EXPECT_TRUE(script.starts_with("var jobclient =                  {login: function (url)"));
    EXPECT_TRUE(script.ends_with("examresultforindex: function(){document.location = \"objc://resultindex?index\"+index;}  };"));
    EXPECT_NE(script.find(R"(bindPhone: function(){document.location = "objc://bindPhone";})"), std::string_view::npos);
    EXPECT_EQ(script.find("showReply"), std::string_view::npos);
    EXPECT_EQ(script.find("shotScreen"), std::string_view::npos);
    EXPECT_EQ(script.find("uploadVedio"), std::string_view::npos);
}

} // namespace
