#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UpgradeViewController.h"
#include "account/WhoSeeMeVC.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/JobExamViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "company/EntJobListViewController.h"
#include "core/AppConfig.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/AudioRecorder.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "resume/MyPageViewController.h"
#include "resume/SumeWebView.h"
#include "search/EntPicSearchViewController.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"
#include "tests/web/ServiceScreenFixture.h"
#include "web/JobGuidVC.h"
#include "web/PageCommand.h"
#include "web/ShareWebViewController.h"
#include "web/ViewVoice.h"

#include <functional>

namespace {

// Pages write values in several shapes, and a separate reader handles each one. A missing key or
// marker gives no value at all, which callers can tell from an empty one.
TEST(PageCommandTest, ReadsValuesAsPagesWriteThem)
{
    const std::string invite = "objc://invitefriends?title=t&strShare=a%26b";
    EXPECT_EQ(PageCommand::name(invite), "invitefriends");
    EXPECT_EQ(PageCommand::name("objc://back"), "back");
    // The scheme has to open the address; the same text further inside an ordinary address is no
    // command.
    EXPECT_EQ(PageCommand::name("http://w/objc://back"), std::nullopt);
    // The piece is not cut at an ampersand, so it runs on through the next key. That lets a value
    // hold a bare ampersand, and a caller wanting a shorter piece has to cut it itself.
    EXPECT_EQ(PageCommand::pieceAfter(invite, "title="), "t&strShare=a%26b");
    EXPECT_EQ(PageCommand::decoded(PageCommand::pieceAfter(invite, "strShare=")), "a&b");
    // a value runs to the next occurrence of its own key
    EXPECT_EQ(PageCommand::pieceAfter("objc://x?id=1&id=2", "id="), "1&");
    EXPECT_EQ(PageCommand::pieceAfter(invite, "code="), std::nullopt);
    // The word occurs twice, at the end of the command name and again after the question mark.
    // Reading from the first would give "?keywords%E9%94%80", so the last one counts.
    EXPECT_EQ(PageCommand::textAfterLast("objc://searchkeywords?keywords%E9%94%80", "keywords"), "%E9%94%80");
    EXPECT_EQ(PageCommand::textBetween("objc://u?resumeId=5&refresh=f", "resumeId=", "&refresh"), "5");
    EXPECT_EQ(PageCommand::textBetween("objc://u?resumeId=5", "resumeId=", "&refresh"), std::nullopt);
    // E9 94 are the first two bytes of a three-byte UTF-8 character, and a broken character makes
    // the whole value unreadable.
    EXPECT_EQ(PageCommand::decoded(std::string("%E9%94")), std::nullopt);
}

// The in-app page signed in as user 1001, on a page of the web host that also runs the
// client's commands.
class ScriptBridgeTest : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        service.on("/inviteCode/getTicks", loopback::Reply::success({{"ticks", "T"}}));
        service.onPath("/p/home", loopback::Reply::raw(kHome));
        service.onPath("/p/feedback", loopback::Reply::raw("<html><head><title>反馈</title></head></html>"));
        // Registered by path alone, so it also answers when the address carries a retUrl query, as
        // it does after a phone is bound.
        service.onPath("/user/refeshsession", loopback::Reply::raw("<html><head><title>已绑定</title></head></html>"));
    }

    // The title is the default that open() waits for, and the link texts are what tapLink looks
    // up. The exam title holds a bare ampersand on purpose, to show where the client cuts it.
    static constexpr const char* kHome = R"HTML(<html><head><title>首页</title>
<script>var index = 3;</script></head><body>
<a href="javascript:jobclient.searchkeywords('销售')">搜职位</a>
<a href="javascript:jobclient.examresultforindex()">测评报告</a>
<a href="javascript:jobclient.jobexam('A&B', 2)">职业测评</a>
<a href="javascript:jobclient.showReply('7')">回复</a>
<a href="javascript:jobclient.finish()">返回</a>
</body></html>)HTML";

    // Address and flag are set before the push, because showing the page starts its load. Each
    // call builds a new window and stack, so a test may open several pages in turn without screens
    // piling up. A page that does not reach its title in time is reported but still returned.
    template <typename Page>
    std::shared_ptr<Page> open(std::shared_ptr<Page> page, const std::string& title = "首页")
    {
        page->setUrl(service.url("/p/home"));
        page->setIsOrginURL("1");
        showRoot(ui::ViewController::create());
        push(page);
        EXPECT_TRUE(testing_support::runUntil(
            [&] { return !page->web()->isLoading() && page->web()->pageTitle() == title; }, 10));
        return page;
    }

    // An empty main document stands for the page's own request; any other value that differs from
    // the address makes it the request of a frame inside that document.
    static bool decide(ShareWebViewController& page, const std::string& address, const std::string& mainDocument = "")
    {
        auto request = ui::URLRequest::withURL(address);
        request.mainDocumentURL = mainDocument;
        return page.webViewShouldStartLoadWithRequestNavigationType(*page.web(), request,
                                                                    ui::WebViewNavigationType::LinkClicked);
    }

    // A screen of that kind has been pushed over the page.
    template <typename Screen>
    std::shared_ptr<Screen> pushed()
    {
        // The scan starts at the bottom of the stack and is repeated until a cast succeeds. A
        // failed cast leaves the pointer null, so when the wait runs out the caller gets null and
        // must check it before use.
        std::shared_ptr<Screen> found;
        testing_support::runUntil([&] {
            for (const auto& screen : navigation->viewControllers())
                if ((found = std::dynamic_pointer_cast<Screen>(screen)))
                    return true;
            return false;
        }, 5);
        return found;
    }

    // Counts the asks of the whole test, not those since the last page was opened.
    std::size_t ticketAsks() const { return service.requestsFor("/inviteCode/getTicks").size(); }
};

// Every row gets a newly opened page, must be refused as a load, and then has its effect checked.
// A fatal assertion inside a check leaves that lambda alone, so the remaining rows still run.
TEST_F(ScriptBridgeTest, EachCommandOfOurPageOpensItsScreenAndIsNeverLoaded)
{
    using Check = std::function<void(ShareWebViewController&)>;
    // The sign-in row has to stay first: it expects exactly 2 ticket requests, and nothing in the
    // loop clears the service's record between rows.
    const struct {
        std::string address;
        Check check;
    } rows[] = {
        {"objc://loginmethod?url=x",
            [&](ShareWebViewController&) { EXPECT_TRUE(testing_support::runUntil([&] { return ticketAsks() == 2; }, 10)); }},
        {"objc://invitefriends?title=t&strShare=%E4%BD%A0",
            [&](ShareWebViewController&) {
                auto panel = pushed<ShareViewController>();
                ASSERT_TRUE(panel);
                EXPECT_EQ(panel->key(), "SHARE_CONTENT_CLIENT");
                EXPECT_EQ(panel->inviteCode(), "你");
                EXPECT_EQ(panel->flag(), 1);
                EXPECT_EQ(panel->isUpLoadImage(), 0);
            }},
        {"objc://invitefriends?title=t",
            [&](ShareWebViewController&) {
                auto panel = pushed<ShareViewController>();
                ASSERT_TRUE(panel);
                // A command without its share text still opens the panel, with an empty code in
                // place of a refusal.
                EXPECT_EQ(panel->inviteCode(), "");
            }},
        {"objc://checkinvite", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<InviteViewController>()); }},
        {"objc://toColumn", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<MyPageViewController>()); }},
        {"objc://bindPhone?url=/touch/zt/zdlm/",
            [&](ShareWebViewController& page) {
                auto binding = pushed<BindingViewController>();
                ASSERT_TRUE(binding);
                EXPECT_EQ(binding->flag(), 1);
                // The path after url= becomes a single query value, so its slashes are escaped
                // too: /touch/ turns into %2Ftouch%2F.
                EXPECT_EQ(page.url(), service.url("/user/refeshsession?retUrl=%2Ftouch%2Fzt%2Fzdlm%2F"));
                // Bound: the binding screen tells the page, which enters the address it named.
                ASSERT_EQ(binding->delegate().get(), static_cast<BindingViewDelegate*>(&page));
                // The binding screen goes first, so the page is on top again when it is told. The
                // local pointer keeps the popped screen alive for the call that follows.
                navigation->popViewController(false);
                binding->delegate()->bindingPhoneDidSuccess();
                EXPECT_TRUE(testing_support::runUntil([&] { return page.web()->pageTitle() == "已绑定"; }, 10));
                EXPECT_EQ(page.web()->request()->url, page.url());
            }},
        {"objc://hotjoblist?id=12",
            [&](ShareWebViewController&) {
                auto jobs = pushed<EntJobListViewController>();
                ASSERT_TRUE(jobs);
                EXPECT_EQ(jobs->entID(), "12");
                EXPECT_EQ(jobs->type(), 1);
            }},
        {"objc://jobdetails?id=34",
            [&](ShareWebViewController&) {
                auto posting = pushed<PartTimeViewController>();
                ASSERT_TRUE(posting);
                EXPECT_EQ(posting->JobID(), "34");
                EXPECT_EQ(posting->typeID(), 0);
            }},
        {"objc://jobexam?title=A&B&type=2",
            [&](ShareWebViewController&) {
                auto introduction = pushed<BeginExamViewController>();
                ASSERT_TRUE(introduction);
                // The title ends at the first ampersand: "A&B&type=2" gives "A", and the type is
                // still found as 2 after it.
                EXPECT_EQ(introduction->examTitle(), "A");
                EXPECT_EQ(introduction->examType(), 2);
            }},
        {"objc://examresult",
            [&](ShareWebViewController&) {
                auto centre = pushed<JobExamViewController>();
                ASSERT_TRUE(centre);
                EXPECT_TRUE(centre->isDisplayResult());
            }},
        {"objc://jobsearch", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<EntPicSearchViewController>()); }},
        {"objc://whoseeme", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<WhoSeeMeVC>()); }},
        {"objc://deliverlist", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<DeliverRecordViewController>()); }},
        {"objc://mycustomized",
            [&](ShareWebViewController&) {
                auto choice = pushed<SelectUniversityViewController>();
                ASSERT_TRUE(choice);
                EXPECT_TRUE(choice->isFromCustom());
            }},
        {"objc://upgrade", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<UpgradeViewController>()); }},
        {"objc://searchkeywords?keywords%E9%94%80%E5%94%AE",
            [&](ShareWebViewController&) {
                // The keyword follows its key with no equals sign, and its six escaped bytes
                // decode to the two characters 销售.
                ASSERT_TRUE(pushed<EntPicSearchViewController>());
                EXPECT_TRUE(showsText("销售"));
            }},
        {"objc://similarjob?jobid%E4%BC%9A%E8%AE%A1",
            [&](ShareWebViewController&) {
                auto similar = pushed<SimilarJobViewController>();
                ASSERT_TRUE(similar);
                // Written like the search keyword, with the escaped value straight after the key.
                EXPECT_EQ(similar->jobKey(), "会计");
            }},
        {"objc://resultindex?index3", [&](ShareWebViewController&) { EXPECT_TRUE(pushed<EQExamViewController>()); }},
        {"objc://showReply?code=7",
            [&](ShareWebViewController& page) {
                // No screen is pushed for this command; the panel must be there as soon as the
                // decision returns, hence no wait.
                ASSERT_TRUE(page.viewBottom());
                EXPECT_EQ(page.viewBottom()->videoCode(), "7");
            }},
        {"objc://back",
            [&](ShareWebViewController&) {
                // One controller left means the page itself was popped and the root remains.
                EXPECT_TRUE(testing_support::runUntil([&] { return navigation->viewControllers().size() == 1; }, 5));
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        auto page = open(ShareWebViewController::create());
        EXPECT_FALSE(decide(*page, row.address));
        row.check(*page);
    }
}

TEST_F(ScriptBridgeTest, OnlyOurOwnTopPageDrivesTheClient)
{
    auto page = open(ShareWebViewController::create());
    // Stack depth and reply address are noted before anything is asked, as the refusals below are
    // proved by these two not changing.
    const auto stack = navigation->viewControllers().size();
    const std::string shown = page->showReplyStr();

    // not a command of ours, a command from a frame, a lookalike page address
    EXPECT_FALSE(decide(*page, "objc://backup"));
    EXPECT_FALSE(decide(*page, "objc://examresultforindex"));
    // A frame may not give commands even when the document around it is our own home page.
    EXPECT_FALSE(decide(*page, "objc://checkinvite", service.url("/p/home")));
    EXPECT_FALSE(decide(*page, "objc://checkinvite", "http://other.example/"));
    EXPECT_TRUE(decide(*page, service.url("/p/feedback"), service.url("/p/home")));
    EXPECT_EQ(page->showReplyStr(), shown) << "a frame's address is no page to reload";
    EXPECT_TRUE(decide(*page, service.url("/p/feedback")));
    EXPECT_EQ(page->showReplyStr(), service.url("/p/feedback"));
    // A screen pushed late would slip past the comparison below, so pending work is run off first.
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), stack);

    // A page of another host asks in vain.
    page->web()->loadHTMLString("<html><head><title>别处</title></head></html>", "http://other.example/");
    ASSERT_TRUE(testing_support::runUntil([&] { return page->web()->pageTitle() == "别处"; }, 10));
    EXPECT_FALSE(page->web()->evaluateScript("typeof jobclient") == "object") << "no script for another host";
    EXPECT_FALSE(decide(*page, "objc://checkinvite"));
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers().size(), stack);
}

// Taps go the whole way from link to script to screen, unlike the table above, which asks the
// decision directly. The page is opened anew before each further tap because the last one left a
// screen lying over it.
TEST_F(ScriptBridgeTest, PageScriptCallsReachTheirScreens)
{
    auto page = open(ShareWebViewController::create());
    // Without the script object in place the links would do nothing, and the failure would show up
    // later as a missing screen.
    EXPECT_EQ(page->web()->evaluateScript("typeof jobclient.showReply"), "function");

    ASSERT_TRUE(page->web()->tapLink("搜职位"));
    ASSERT_TRUE(pushed<EntPicSearchViewController>());
    EXPECT_TRUE(showsText("销售"));

    page = open(ShareWebViewController::create());
    ASSERT_TRUE(page->web()->tapLink("测评报告"));
    EXPECT_TRUE(pushed<EQExamViewController>());

    page = open(ShareWebViewController::create());
    ASSERT_TRUE(page->web()->tapLink("职业测评"));
    auto introduction = pushed<BeginExamViewController>();
    ASSERT_TRUE(introduction);
    EXPECT_EQ(introduction->examTitle(), "A");
    EXPECT_EQ(introduction->examType(), 2);
}

// Dropping the blanks makes "; } };" and ";}};" equal, so the two scripts must match in every
// other character. A tab or line break is not dropped and would still count as a difference.
TEST_F(ScriptBridgeTest, TheScriptCopiesDifferOnlyInBlanks)
{
    const auto withoutBlanks = [](std::string_view text) {
        std::string kept;
        for (char c : text)
            if (c != ' ')
                kept += c;
        return kept;
    };
    EXPECT_NE(ShareWebViewController::decisionScript(), ShareWebViewController::finishScript());
    EXPECT_EQ(withoutBlanks(ShareWebViewController::decisionScript()), withoutBlanks(ShareWebViewController::finishScript()));
    EXPECT_TRUE(ShareWebViewController::finishScript().ends_with(";}  };"));
}

// The web view hangs on the window rather than on its controller's view, so it does not leave by
// itself when another screen is pushed. If it were not taken off it would cover that screen, and
// if it were not put back the page would return empty.
TEST_F(ScriptBridgeTest, PagesLieOnTheFirstWindowOnlyWhileShown)
{
    const double height = ui::Screen::main().bounds().height();
    auto page = open(ShareWebViewController::create());
    EXPECT_EQ(page->web()->frame(), gfx::Rect(0, 20, 320, height - 20));
    EXPECT_EQ(page->web()->superview(), ui::Application::shared().firstWindow());
    EXPECT_TRUE(page->HUD()->isDescendantOfView(page->web().get()));

    push(ui::ViewController::create());
    EXPECT_EQ(page->web()->superview(), nullptr);
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(page->web()->superview(), ui::Application::shared().firstWindow());

    auto titled = ShareWebViewController::create();
    // Has to be set before opening. The web view then starts below the navigation bar at y 64
    // instead of 20.
    titled->setIsShowNav("1");
    open(titled);
    EXPECT_EQ(titled->web()->frame(), gfx::Rect(0, 64, 320, height - 64));

    // The résumé page is a different class but must keep the same rule about leaving and rejoining
    // the window.
    auto resume = open(SumeWebView::create());
    EXPECT_EQ(resume->web()->superview(), ui::Application::shared().firstWindow());
    push(ui::ViewController::create());
    EXPECT_EQ(resume->web()->superview(), nullptr);
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(resume->web()->superview(), ui::Application::shared().firstWindow());
}

// On a screen 568 high the web view shrinks to 503 and ends at y 523, where the 45-point panel
// begins. Hiding the panel gives the web view its full 548 back.
TEST_F(ScriptBridgeTest, TheReplyPanelIsMadeOnceAndFollowsTopFrameLoads)
{
    const double height = ui::Screen::main().bounds().height();
    auto page = open(ShareWebViewController::create());
    ASSERT_TRUE(page->web()->tapLink("回复"));
    ASSERT_TRUE(testing_support::runUntil([&] { return page->viewBottom() != nullptr; }, 5));
    auto panel = page->viewBottom();
    // Asking again while a panel exists must reuse it, since a second one would lie on the window
    // over the first.
    EXPECT_FALSE(decide(*page, "objc://showReply?code=7"));
    EXPECT_EQ(page->viewBottom(), panel);
    EXPECT_EQ(panel->videoCode(), "7");
    EXPECT_EQ(page->web()->frame().height(), height - 65);
    EXPECT_EQ(panel->frame(), gfx::Rect(0, height - 45, 320, 45));
    EXPECT_EQ(panel->superview(), ui::Application::shared().firstWindow());
    EXPECT_EQ(panel->backgroundColor(), gfx::Color::fromRgb255(242, 242, 242));
    EXPECT_EQ(panel->viewVoiceDeleget(), std::static_pointer_cast<ViewVoiceDeleget>(page));

    EXPECT_TRUE(decide(*page, service.url("/p/feedback"), service.url("/p/home")));
    EXPECT_FALSE(panel->isHidden()) << "a frame's load leaves the panel";
    EXPECT_TRUE(decide(*page, service.url("/p/feedback")));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(page->web()->frame().height(), height - 20);

    // Taken off and put back with the page.
    push(ui::ViewController::create());
    EXPECT_EQ(panel->superview(), nullptr);
}

// The page and its panel are made while the user is signed in, and the stored user is removed only
// afterwards, so it is the hold on the button that has to notice the sign-out.
TEST_F(ScriptBridgeTest, ASignedOutVoiceHoldOpensTheSignInOverThePage)
{
    media::AudioRecorder::reset();
    auto page = open(ShareWebViewController::create());
    ASSERT_TRUE(page->web()->tapLink("回复"));
    ASSERT_TRUE(testing_support::runUntil([&] { return page->viewBottom() != nullptr; }, 5));
    auto panel = page->viewBottom();
    Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey);
    ui::Driver::tap(*panel->btnVoice());
    ui::Driver::longPress(*panel->btnSpeak(), 1);

    auto login = pushed<UserLoginViewController>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->delegate(), std::static_pointer_cast<BaseViewController>(page));
    EXPECT_EQ(panel->superview(), nullptr) << "the panel leaves the window under a pushed screen";
    // The sign-in takes the place of the recording: none may have been started before the user was
    // found to be missing.
    EXPECT_TRUE(media::AudioRecorder::records().empty());
}

// Unlike a plain invitation, this command marks the panel as carrying an image and leaves the
// picture in a file at a fixed path.
TEST_F(ScriptBridgeTest, TheScreenshotCommandSharesTheWebViewsPicture)
{
    const double height = ui::Screen::main().bounds().height();
    const auto path = Common::GetScrrenPath();
    // Three bytes of old content go in first, so a picture that was never written cannot pass: the
    // file must grow beyond 3 bytes and begin with FF D8, as a JPEG does.
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(path, fnd::Bytes{'o', 'l', 'd'}));
    auto page = open(ShareWebViewController::create());
    EXPECT_FALSE(decide(*page, "objc://inviteEducationFriends?title=t&strShare=%E9%82%80"));
    auto panel = pushed<ShareViewController>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->isUpLoadImage(), 1);
    EXPECT_EQ(panel->inviteCode(), "邀");
    const auto bytes = fnd::FileManager::defaultManager().contents(path);
    ASSERT_TRUE(bytes && bytes->size() > 3);
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    // Decoded at the screen's scale, so the size comes out in points and can be compared with the
    // frame. On a screen 568 high the picture is 502 tall.
    const auto picture = gfx::Image::decode(*bytes, gfx::ImageContext::screenScale);
    ASSERT_TRUE(picture);
    // The web view from screen y 66 down: 320 wide, as tall as what is left of it.
    EXPECT_EQ(picture->size(), gfx::Size(320, height - 66));
}

// Here the guide is itself the root of the stack, so it is set up by hand instead of through
// open(). An article address arrives in a notification and replaces the page only if it lies on
// our web host.
TEST_F(ScriptBridgeTest, GuideOpensOnlyArticlesOfOurWebHost)
{
    auto guide = JobGuidVC::create();
    guide->setUrl(service.url("/p/home"));
    guide->setIsOrginURL("1");
    showRoot(guide);
    ASSERT_TRUE(testing_support::runUntil([&] { return guide->web()->pageTitle() == "首页"; }, 10));
    // The web view starts at y 20 and leaves 50 points free at the bottom, which together make the
    // 70.
    EXPECT_EQ(guide->web()->frame(), gfx::Rect(0, 20, guide->view()->bounds().width(), guide->view()->bounds().height() - 70));
    guide->initVoice("7");
    const double shortened = guide->web()->frame().height();
    guide->hideVoice();
    EXPECT_EQ(guide->web()->frame().height(), shortened) << "the guide keeps the height the panel left";

    guide->receivedSchemaURLOpenNSNotification({{"param", "article?param=http://other.example/a"}});
    guide->receivedSchemaURLOpenNSNotification({{"param", "article?param=javascript:alert(1)"}});
    // Both refused addresses are given time to take effect before the unchanged address is
    // checked.
    testing_support::runUntilIdle();
    EXPECT_EQ(guide->url(), service.url("/p/home"));
    // The article's own query repeats param=, and the address must survive whole. A reader that
    // stopped at the next occurrence of its key, as pieceAfter does, would lose the ending
    // "param=1".
    guide->receivedSchemaURLOpenNSNotification({{"param", "article?param=" + service.url("/p/feedback?param=1")}});
    ASSERT_TRUE(testing_support::runUntil([&] { return guide->web()->pageTitle() == "反馈"; }, 10));
    EXPECT_EQ(guide->url(), service.url("/p/feedback?param=1"));
    EXPECT_EQ(guide->web()->request()->url, service.url("/p/feedback?param=1"));
}

} // namespace
