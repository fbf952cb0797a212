#include "account/BindingViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "account/WhoSeeMeVC.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/JobExamViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "company/EntJobListViewController.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AssetExportSession.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/WebView.h"
#include "resume/MyPageViewController.h"
#include "resume/SumeWebView.h"
#include "search/EntPicSearchViewController.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using loopback::Reply;

// The resume page of the web host with a function the upload calls back: it writes its
// arguments into the title.
const char* kSumeResumePage = "<html><head><title>我的简历</title><script>"
                              "function refresh(a, b, c) { document.title = a + '|' + b + '|' + c; }"
                              "var keywords = '%E9%94%80%E5%94%AE'; var jobid = 'java'; var index = 3;"
                              "</script></head><body>我的简历</body></html>";

class SumeWebViewTest : public ResumeFixture {
protected:
    void SetUp() override
    {
        ResumeFixture::SetUp();
        // Comes after the base set-up, so the test starts signed out whatever that left in user
        // defaults.
        signOut();
        service.onPath("/resume/mynewresume", Reply::raw(kSumeResumePage));
        // Which picker sources are available is static state. Without a reset here and in the
        // tear-down, the test that switches the photo library off would affect the ones after it.
        ui::ImagePickerController::resetSources();
    }
    void TearDown() override
    {
        ui::ImagePickerController::resetSources();
        std::error_code error;
        // The form with an error code does not throw, which matters for tests that picked no movie
        // and leave the path empty.
        std::filesystem::remove(movie, error);
        ResumeFixture::TearDown();
    }

    static void signOut() { Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey); }

    // The resume page, loaded and shown.
    std::shared_ptr<SumeWebView> openResume(std::function<void(bool)> popBack = {})
    {
        auto page = SumeWebView::create();
        // Handed over before the page opens. By default it is an empty function, which stands for
        // an opener that wants no word.
        page->setPopBack(std::move(popBack));
        page->setUrlWithFlagsOff(service.url("/resume/mynewresume"));
        open(page);
        // Both halves are needed: before the load has begun the web view is not loading either,
        // but it has no request yet.
        EXPECT_TRUE(waitFor([&] { return page->web()->request() && !page->web()->isLoading(); }));
        return page;
    }

    // What the page's load decision says of an address.
    static bool decide(SumeWebView& page, const std::string& address)
    {
        // Calls the delegate method directly, so an answer of true loads nothing here, while
        // anything the screen does on a command still happens.
        return page.webViewShouldStartLoadWithRequestNavigationType(*page.web(), ui::URLRequest::withURL(address),
            ui::WebViewNavigationType::LinkClicked);
    }

    // A picked movie of `bytes` bytes (sparse when large).
    std::filesystem::path pickedMovie(std::uintmax_t bytes, const std::string& content = "MOVIE-BYTES")
    {
        // The process id in the name keeps test runs side by side from using the same file. The
        // path is kept in the member so that the tear-down can delete it.
        movie = std::filesystem::temp_directory_path() / ("sume-picked-" + std::to_string(::getpid()) + ".mov");
        {
            // The inner block closes the stream, so the content is on disk before the file is
            // resized.
            std::ofstream out(movie, std::ios::binary | std::ios::trunc);
            out << content;
        }
        // A size smaller than the content changes nothing: pickedMovie(0) is a file with the 11
        // bytes of "MOVIE-BYTES".
        if (bytes > content.size())
            std::filesystem::resize_file(movie, bytes);
        return movie;
    }

    std::string hudText(const SumeWebView& page) const
    {
        // Empty both when there is no progress display and when it is hidden, so comparing with ""
        // means that nothing is on view.
        return page.hudProgress() && page.hudProgress()->isShowing() ? page.hudProgress()->labelText() : "";
    }

    std::filesystem::path movie;
};

TEST_F(SumeWebViewTest, ThePageScriptMakesEachCommandAddress)
{
    auto page = openResume();
    // Recorded, not run: the script's addresses as the page asks for them.
    struct Recorder : ui::WebViewDelegate {
        std::vector<std::string> asked;
        bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& request,
                                                             ui::WebViewNavigationType) override
        {
            asked.push_back(request.url);
            // Refusing each address keeps the page in place, so all the calls can run on the one
            // loaded page.
            return false;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    // From here on the recorder answers instead of the screen, so none of the commands below opens
    // anything.
    page->web()->setDelegate(recorder);
    // Arguments go into the address as they are, so '/r' stays "/r". The calls for keywords,
    // similar jobs and the result index take no argument and read the page's own variables
    // instead: `index` is 3 in the served page, which gives "index=3".
    const struct {
        const char* call;
        const char* address;
    } cases[] = {
        {"jobclient.login('u')", "objc://loginmethod?url=u"},
        {"jobclient.checkInviteRecord()", "objc://checkinvite"},
        {"jobclient.shareFriends('t','s')", "objc://invitefriends?title=t&strShare=s"},
        {"jobclient.finish()", "objc://back"},
        {"jobclient.toColumn()", "objc://toColumn"},
        {"jobclient.bindPhone('/r')", "objc://bindPhone?url=/r"},
        {"jobclient.hotjoblist('8')", "objc://hotjoblist?id=8"},
        {"jobclient.jobdetails('9')", "objc://jobdetails?id=9"},
        {"jobclient.jobexam('t',2)", "objc://jobexam?title=t&type=2"},
        {"jobclient.examresult()", "objc://examresult"},
        {"jobclient.jobsearch()", "objc://jobsearch"},
        {"jobclient.isnewversion()", "objc://isnewversion"},
        {"jobclient.whoseeme()", "objc://whoseeme"},
        {"jobclient.deliverlist()", "objc://deliverlist"},
        {"jobclient.mycustomized()", "objc://mycustomized"},
        {"jobclient.upgrade()", "objc://upgrade"},
        {"jobclient.searchkeywords()", "objc://searchkeywords?keywords=%E9%94%80%E5%94%AE"},
        {"jobclient.similarjob()", "objc://similarjob?jobid=java"},
        {"jobclient.examresultforindex()", "objc://resultindex?index=3"},
        {"jobclient.uploadVedio('R','f','V')", "objc://uploadVedioMethod?resumeId=R&refreshVedioMethod=f&vedioId=V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        recorder->asked.clear();
        // Run again before each call, so the script must bear being evaluated on a page that
        // already has it.
        ASSERT_TRUE(page->web()->evaluateScript(SumeWebView::pageScript()));
        page->web()->evaluateScript(c.call);
        settle(0.1);
        // Comparing the whole list also shows that a call asks for one address and not for
        // several.
        EXPECT_EQ(recorder->asked, std::vector<std::string>{c.address});
    }
    // The members this page does not offer.
    EXPECT_EQ(page->web()->evaluateScript("typeof jobclient.shotScreen + typeof jobclient.showReply"),
              "undefinedundefined");
}

TEST_F(SumeWebViewTest, EachCommandOpensItsScreenWithItsSettings)
{
    Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", "7"}}, UserDataManager::kUserDataKey);
    const struct {
        const char* address;
        // Receives the screen on top of the stack. A failed cast gives null and ends the check
        // with false before any member is read.
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    } cases[] = {
        {"objc://invitefriends?title=t&strShare=%E9%82%80%E8%AF%B7",
            [](const auto& top) {
                auto panel = std::dynamic_pointer_cast<ShareViewController>(top);
                // The share text arrives percent-decoded and is expected as the invite code.
                return panel && panel->key() == "SHARE_CONTENT_CLIENT" && panel->inviteCode() == "邀请" && panel->flag() == 1;
            }},
        {"objc://checkinvite", [](const auto& top) { return std::dynamic_pointer_cast<InviteViewController>(top) != nullptr; }},
        {"objc://toColumn", [](const auto& top) { return std::dynamic_pointer_cast<MyPageViewController>(top) != nullptr; }},
        {"objc://hotjoblist?id=88",
            [](const auto& top) {
                auto jobs = std::dynamic_pointer_cast<EntJobListViewController>(top);
                return jobs && jobs->entID() == "88" && jobs->type() == 1;
            }},
        {"objc://jobdetails?id=5",
            [](const auto& top) {
                auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top);
                return posting && posting->typeID() == 0 && posting->JobID() == "5";
            }},
        {"objc://jobexam?title=%E6%B5%8B%E8%AF%84&x=1&type=2",
            [](const auto& top) {
                // The extra "x=1" between the two parameters shows that they are found by name and
                // not by position.
                auto introduction = std::dynamic_pointer_cast<BeginExamViewController>(top);
                return introduction && introduction->examTitle() == "测评" && introduction->examType() == 2;
            }},
        {"objc://examresult",
            [](const auto& top) {
                auto centre = std::dynamic_pointer_cast<JobExamViewController>(top);
                return centre && centre->isDisplayResult();
            }},
        {"objc://jobsearch",
            [](const auto& top) {
                // Opens the same screen as the keyword command below and differs from it by the
                // empty search text.
                auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(top);
                return search && search->pushFlag() == 1 && search->searchBar()->text().empty();
            }},
        {"objc://searchkeywords?keywords=%E9%94%80%E5%94%AE",
            [](const auto& top) {
                auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(top);
                return search && search->pushFlag() == 1 && search->searchBar()->text() == "销售";
            }},
        {"objc://similarjob?jobid=%E9%94%80%E5%94%AE",
            [](const auto& top) {
                auto similar = std::dynamic_pointer_cast<SimilarJobViewController>(top);
                return similar && similar->jobKey() == "销售";
            }},
        {"objc://resultindex?index=3",
            [](const auto& top) {
                // The report belongs to the signed-in user, so its id is the "7" stored before the
                // command and not part of the address.
                auto report = std::dynamic_pointer_cast<EQExamViewController>(top);
                return report && report->reportUserId() == "7";
            }},
        {"objc://resultindex?index=1",
            [](const auto& top) {
                // Indexes 1 and 6 hand their number on as the exam type, while 2 and 3 lead to
                // screens of their own.
                auto report = std::dynamic_pointer_cast<SkillsExamResultViewController>(top);
                return report && report->examType() == 1;
            }},
        {"objc://resultindex?index=2",
            [](const auto& top) { return std::dynamic_pointer_cast<CreativityExamViewController>(top) != nullptr; }},
        {"objc://resultindex?index=6",
            [](const auto& top) {
                auto report = std::dynamic_pointer_cast<PressureExamResultViewController>(top);
                return report && report->examType() == 6;
            }},
        {"objc://whoseeme", [](const auto& top) { return std::dynamic_pointer_cast<WhoSeeMeVC>(top) != nullptr; }},
        {"objc://deliverlist",
            [](const auto& top) { return std::dynamic_pointer_cast<DeliverRecordViewController>(top) != nullptr; }},
        {"objc://mycustomized",
            [](const auto& top) {
                auto choice = std::dynamic_pointer_cast<SelectUniversityViewController>(top);
                return choice && choice->isFromCustom();
            }},
        {"objc://upgrade", [](const auto& top) { return std::dynamic_pointer_cast<UpgradeViewController>(top) != nullptr; }},
    };
    // A signed-in page enters by fetching a ticket and then loading the login path. Both are
    // answered here, so a load that happens while the user is signed in also ends on a page.
    service.on("/inviteCode/getTicks", Reply::success({{"ticks", "T"}}));
    service.onPath("/touch/teach/login", Reply::raw(kSumeResumePage));
    // The overview checks for a resume as it comes on screen.
    service.on("/resume/existcheck", Reply::success({{"isExist", "1"}}));
    // The invitations check the bound phone as they come on screen, then load.
    service.on("/join/isPhoneAccount", Reply::success({{"status", 1}}));
    service.on("/inviteCode/getInviteRecords", Reply::success({{"inviteCode", "C1"}, {"records", fnd::Value::array()}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        restart();
        // Signed out for the load, so that the page is the one of the web host.
        signOut();
        auto page = openResume();
        // Signing in has to wait until the page is loaded but must come before the command,
        // because the opened screens read the user.
        Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", "7"}}, UserDataManager::kUserDataKey);
        const auto shown = page->web()->request()->url;
        // False says that the address is not loaded as a page; whether it did anything is seen
        // from the top screen below.
        EXPECT_FALSE(decide(*page, c.address));
        settle(0.2);
        EXPECT_TRUE(c.opened(top()));
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        EXPECT_EQ(page->web()->request()->url, shown) << "a command is never loaded";
    }
}

TEST_F(SumeWebViewTest, CommandsThatOpenNothingAndAddressesThatLoad)
{
    // Covers input that resembles a command without being a usable one. "backup" must not act as
    // "back", the result indexes 0, 7 and "x" fit no report, and a callback that is more than a
    // bare function name stops the upload before a picker appears. The last two are ordinary web
    // addresses that contain command names in their paths and must still load.
    const struct {
        std::string address;
        bool loads;
    } cases[] = {
        {"objc://isnewversion", false},
        {"objc://backup", false},
        {"objc://jobdetails", false},      // no "id="
        {"objc://resultindex?index=x", false},
        {"objc://resultindex?index=0", false},
        {"objc://resultindex?index=7", false},
        {"objc://uploadVedioMethod?resumeId=1&refreshVedioMethod=alert(1);f&vedioId=2", false},
        {service.url("/p/back"), true},
        {service.url("/feedback/toColumn"), true},
    };
    // One page serves all the cases, so a case that left it would also make the following ones
    // fail.
    auto page = openResume();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(decide(*page, c.address), c.loads);
        settle(0.1);
        EXPECT_EQ(top(), page);
        EXPECT_EQ(ui::ImagePickerController::visiblePicker(), nullptr);
    }
    // The feedback address was the last one put to the page, which keeps it as its reply address.
    EXPECT_EQ(page->showReplyStr(), service.url("/feedback/toColumn"));
}

TEST_F(SumeWebViewTest, APageOfAnotherHostDrivesNothing)
{
    // Serves the same content at the same path as the web host, so only the host can account for a
    // different result.
    loopback::LoopbackService otherHost{testing_support::kTestCipherKey};
    ASSERT_TRUE(otherHost.start());
    otherHost.onPath("/resume/mynewresume", Reply::raw(kSumeResumePage));
    auto page = SumeWebView::create();
    page->setUrlWithFlagsOff(otherHost.url("/resume/mynewresume"));
    open(page);
    ASSERT_TRUE(waitFor([&] { return page->web()->request() && !page->web()->isLoading(); }));
    // A command from this page is not loaded either. It is dropped, and the page stays on top.
    EXPECT_FALSE(decide(*page, "objc://toColumn"));
    settle(0.1);
    EXPECT_EQ(top(), page);
    // Nor does it get the script.
    EXPECT_EQ(page->web()->evaluateScript("typeof jobclient"), "undefined");
    otherHost.stop();
}

TEST_F(SumeWebViewTest, BackPopsThenTellsTheOpener)
{
    // Records how many screens were on the stack at the moment of the call back.
    std::vector<std::size_t> depthWhenTold;
    auto page = openResume([&](bool popped) {
        EXPECT_TRUE(popped);
        depthWhenTold.push_back(navigation->viewControllers().size());
    });
    EXPECT_EQ(page->web()->evaluateScript("typeof jobclient"), "object");
    EXPECT_FALSE(decide(*page, "objc://back"));
    // One entry of 1 means that the opener was told once, and after the pop, when just the list
    // was left. No wait comes before this check, so the call must happen within the command
    // itself.
    EXPECT_EQ(depthWhenTold, std::vector<std::size_t>{1});
    settle(0.1);
    EXPECT_EQ(top(), list);

    // Without a callback it only pops.
    page = openResume();
    // The callback is an empty std::function here, and calling one throws, so it has to be tested
    // before use.
    page->back();
    settle(0.1);
    EXPECT_EQ(top(), list);
}

TEST_F(SumeWebViewTest, BindPhoneTakesOnlyAPathOfTheWebHostToComeBackTo)
{
    const struct {
        std::string address;
        // The address the page must hold after the command. A path on the web host is
        // percent-encoded into "retUrl", so "/resume/mynewresume?x=1" becomes
        // "%2Fresume%2Fmynewresume%3Fx%3D1", and a full address on the web host is first cut down
        // to its path. Another host, a leading "//", which browsers read as a host name, or no
        // parameter at all leaves the address as it was.
        std::string url;
    } cases[] = {
        {"objc://bindPhone?url=/resume/mynewresume?x=1",
            service.url("/user/refeshsession?retUrl=%2Fresume%2Fmynewresume%3Fx%3D1")},
        {"objc://bindPhone?url=" + service.url("/r"), service.url("/user/refeshsession?retUrl=%2Fr")},
        {"objc://bindPhone?url=http://other.example/x", service.url("/resume/mynewresume")},
        {"objc://bindPhone?url=//other.example/x", service.url("/resume/mynewresume")},
        {"objc://bindPhone", service.url("/resume/mynewresume")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        restart();
        auto page = openResume();
        EXPECT_FALSE(decide(*page, c.address));
        settle(0.1);
        EXPECT_EQ(page->url(), c.url);
        // The binding screen opens in all cases, even where the return address was refused.
        auto binding = std::dynamic_pointer_cast<BindingViewController>(top());
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->flag(), 1);
        // The page has to be the delegate, because it learns of a successful binding through that.
        EXPECT_EQ(binding->delegate(), page);
    }
    // A binding brings the page to the address it was given.
    service.onPath("/user/refeshsession", Reply::raw(kSumeResumePage));
    restart();
    auto page = openResume();
    decide(*page, "objc://bindPhone?url=/resume/mynewresume");
    // Makes the call that a successful binding makes to its delegate. The command has already
    // changed the page's address, and this must bring the web view to it.
    page->bindingPhoneDidSuccess();
    ASSERT_TRUE(waitFor([&] { return page->web()->request()->url == page->url() && !page->web()->isLoading(); }));
}

TEST_F(SumeWebViewTest, SignedOutThePageShowsOnceAndSignedInItEntersThroughTheTicket)
{
    bool told = false;
    // The callback marks a regular return by "back". The quiet removal below must not trigger it.
    auto page = openResume([&](bool) { told = true; });
    EXPECT_EQ(page->web()->request()->url, service.url("/resume/mynewresume"));
    // Back from a screen it opened, still signed out: the page goes too, quietly.
    EXPECT_FALSE(decide(*page, "objc://loginmethod?url=x"));
    settle(0.1);
    ASSERT_NE(std::dynamic_pointer_cast<UserLoginViewController>(top()), nullptr);
    // Leaves the login screen without having signed in. Once the page comes into view again it is
    // expected to pop itself as well, down to the list.
    navigation->popViewController(false);
    settle(0.3);
    EXPECT_EQ(top(), list);
    EXPECT_FALSE(told);

    Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", "7"}}, UserDataManager::kUserDataKey);
    service.on("/inviteCode/getTicks", Reply::success({{"ticks", "A&B"}}));
    service.onPath("/touch/teach/login", Reply::raw(kSumeResumePage));
    restart();
    page = SumeWebView::create();
    page->setUrlWithFlagsOff(service.url("/resume/mynewresume"));
    open(page);
    // Waits for the signed-in state as well, since the end of a load alone would not show that the
    // ticket was used.
    ASSERT_TRUE(waitFor([&] { return page->isLogined() == 1 && !page->web()->isLoading(); }));
    // Searching backwards from position 0 finds the text only at the very start, so 0 means
    // "begins with". What follows "iv=" is left open. The "&" in the ticket "A&B" must arrive as
    // "%26", or it would split the query there.
    EXPECT_EQ(page->web()->request()->url.rfind(
                  service.url("/touch/teach/login?ticks=A%26B&s=%2Fresume%2Fmynewresume&iv="), 0),
              0u)
        << page->web()->request()->url;
}

// The upload.

class SumeUploadTest : public SumeWebViewTest {
protected:
    void SetUp() override
    {
        SumeWebViewTest::SetUp();
        std::error_code error;
        // The export path is one fixed place shared by these tests, so a file left by an earlier
        // run has to go before a test checks that it is absent.
        std::filesystem::remove(SumeWebView::exportedMovie(), error);
        // Opened after the base set-up, which registers the page's reply and signs out.
        page = openResume();
    }

    // The page's upload command for resume 9001, video 77, calling back "refresh".
    void askForUpload()
    {
        EXPECT_FALSE(decide(*page, "objc://uploadVedioMethod?resumeId=9001&refreshVedioMethod=refresh&vedioId=77"));
        // Gives the picker time to appear before a test looks for it.
        settle(0.2);
    }

    void pick(const std::filesystem::path& file)
    {
        auto picker = ui::ImagePickerController::visiblePicker();
        // A fatal assertion leaves just this helper, and the calling test goes on after it.
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->finishPickingMovie(file));
    }

    // Held by the fixture as well as by the navigation, so a test can still question the page
    // after it was popped.
    std::shared_ptr<SumeWebView> page;
};

TEST_F(SumeUploadTest, APickedMovieIsExportedUploadedAndThePageCalledBack)
{
    service.on(SumeWebView::kUploadMethod, Reply::success());
    askForUpload();
    auto picker = ui::ImagePickerController::visiblePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->mediaTypes(), std::vector<std::string>{ui::ImagePickerController::mediaTypeMovie});
    EXPECT_FALSE(picker->allowsEditing());

    // A movie left by an earlier upload is replaced.
    { std::ofstream(SumeWebView::exportedMovie()) << "OLD"; }
    pick(pickedMovie(0, "THE-MOVIE"));
    ASSERT_TRUE(waitFor([&] { return !page->isUploading(); }));
    // The state may change before the page's script has run, so the title is read a little later.
    settle(0.1);

    const auto sent = service.requestsFor(SumeWebView::kUploadMethod);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/");
    ASSERT_EQ(sent[0].parts.size(), 3u);
    // The JSON goes out twice under the same name with equal content, ahead of the file. The order
    // of the parts is checked by index.
    EXPECT_EQ(sent[0].parts[0].name, "json");
    EXPECT_EQ(sent[0].parts[1].name, "json");
    EXPECT_EQ(sent[0].parts[0].content, sent[0].parts[1].content);
    EXPECT_EQ(sent[0].parts[2].name, "file");
    EXPECT_EQ(sent[0].parts[2].fileName, "video.mp4");
    EXPECT_EQ(sent[0].parts[2].contentType, "video/mp4");
    // Equal to the picked bytes, which also shows that nothing of the "OLD" file written
    // beforehand was sent.
    EXPECT_EQ(sent[0].parts[2].content, "THE-MOVIE");
    // The ids come from "resumeId" and "vedioId" of the command. The extension is that of the
    // exported file, mp4, although the picked file ends in ".mov".
    EXPECT_EQ(sent[0].parameter, (fnd::Value{{"resumeid", "9001"}, {"resumevideoid", "77"}, {"extension", "mp4"}}));
    EXPECT_FALSE(sent[0].parameterWasEnciphered);
    EXPECT_EQ(sent[0].parts[0].content.find('\n'), std::string::npos) << "compact";

    EXPECT_EQ(hudText(*page), SumeWebView::kUploaded);
    // The page's function joins its three arguments with "|": 1 for success, the message, and the
    // path of the exported movie.
    EXPECT_EQ(page->web()->pageTitle(), "1|成功|" + SumeWebView::exportedMovie().string());
    EXPECT_FALSE(std::filesystem::exists(SumeWebView::exportedMovie()));
    // Long enough for the message to disappear by itself.
    settle(2.5);
    EXPECT_EQ(hudText(*page), "");
}

TEST_F(SumeUploadTest, EveryFailureShowsItAndCallsThePageBackWithZero)
{
    // The first three fail at the server, the last two before anything is sent. They must look the
    // same to the user and to the page.
    const struct {
        const char* name;
        std::function<void(loopback::LoopbackService&)> arrange;
    } cases[] = {
        {"refused", [](auto& service) { service.on(SumeWebView::kUploadMethod, Reply::envelope(3001, "no")); }},
        {"not JSON", [](auto& service) { service.on(SumeWebView::kUploadMethod, Reply::raw("<html>")); }},
        {"dropped", [](auto& service) { service.on(SumeWebView::kUploadMethod, Reply::dropConnection()); }},
        {"export failed", [](auto&) { media::AssetExportSession::failNextExport(); }},
        {"export cancelled", [](auto&) { media::AssetExportSession::cancelNextExport(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        page = openResume();
        // Arranged before the upload is asked for, since the export settings act on the next
        // export and the replies must be in place when the request arrives.
        c.arrange(service);
        askForUpload();
        pick(pickedMovie(0));
        ASSERT_TRUE(waitFor([&] { return !page->isUploading(); }));
        settle(0.1);
        EXPECT_EQ(hudText(*page), SumeWebView::kUploadFailed);
        // The path is still handed to the callback on failure, although the file itself has been
        // removed by then.
        EXPECT_EQ(page->web()->pageTitle(), "0|失败|" + SumeWebView::exportedMovie().string());
        EXPECT_FALSE(std::filesystem::exists(SumeWebView::exportedMovie()));
    }
}

TEST_F(SumeUploadTest, TooLargeMoviesAndRepeatedCommandsAreRefused)
{
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    // The limit of 500 megabytes is itself allowed; 501 megabytes, or 525336576 bytes, is over it.
    EXPECT_FALSE(SumeWebView::isTooLargeToUpload(500 * kMegabyte));
    EXPECT_TRUE(SumeWebView::isTooLargeToUpload(501 * kMegabyte));

    askForUpload();
    auto picker = ui::ImagePickerController::visiblePicker();
    // A second command while one runs does nothing.
    EXPECT_FALSE(decide(*page, "objc://uploadVedioMethod?resumeId=1&refreshVedioMethod=other&vedioId=2"));
    settle(0.2);
    EXPECT_EQ(ui::ImagePickerController::visiblePicker(), picker);
    // The second command named "other" as its callback. Still finding "refresh" shows that it did
    // not overwrite the running upload's data.
    EXPECT_EQ(page->upLoadMethod(), "refresh");

    pick(pickedMovie(501 * kMegabyte));
    settle(0.3);
    EXPECT_EQ(hudText(*page), SumeWebView::kVideoTooLarge);
    // A refused movie ends the upload, so the page is not left blocked for the next command.
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(page->web()->pageTitle(), "我的简历") << "no call back";
    EXPECT_TRUE(service.requestsFor(SumeWebView::kUploadMethod).empty());
    settle(2.5);
    EXPECT_EQ(hudText(*page), "");
}

TEST_F(SumeUploadTest, LeavingThePageMidUploadStopsItQuietly)
{
    // Keeps the server's answer back until release(), so the page can be left while the request is
    // under way.
    hold(SumeWebView::kUploadMethod, Reply::success());
    askForUpload();
    pick(pickedMovie(0));
    // Seeing the request at the server proves that the export is finished and the movie is being
    // sent.
    ASSERT_TRUE(waitFor([&] { return !service.requestsFor(SumeWebView::kUploadMethod).empty(); }));
    EXPECT_EQ(hudText(*page), SumeWebView::kUploading);
    navigation->popViewController(false);
    settle(0.2);
    EXPECT_FALSE(page->isUploading());
    EXPECT_FALSE(std::filesystem::exists(SumeWebView::exportedMovie()));
    // The answer goes out after the page has gone. The wait gives it time to arrive, and the
    // unchanged title shows that it is ignored.
    release();
    settle(0.3);
    EXPECT_EQ(page->web()->pageTitle(), "我的简历") << "no call back";
}

TEST_F(SumeUploadTest, PickerClosingIsNoReturnAndNoLibraryIsSaid)
{
    // Signed out: closing the picker brings the page back without leaving it.
    askForUpload();
    // A signed-out page normally removes itself when it comes into view again, as after the login
    // screen. Closing the picker must not count as such a return.
    ui::ImagePickerController::visiblePicker()->cancel();
    settle(0.5);
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(page->isUploading());

    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, false);
    // The command is still answered with false here, as the helper expects; the alert takes the
    // place of the picker.
    askForUpload();
    EXPECT_EQ(ui::ImagePickerController::visiblePicker(), nullptr);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Sorry / 不支持视频库"});
    // The attempt must not leave the upload marked as running, or later commands would be ignored.
    EXPECT_FALSE(page->isUploading());
}

} // namespace
