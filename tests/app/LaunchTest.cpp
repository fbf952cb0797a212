/*
 * Tests the application delegate: the order and effects of its start-up steps, and its answers to
 * opened addresses, pushes and life-cycle calls. The start-up test hooks onLaunchStep before the
 * launch and takes a snapshot after each step, so that order and intermediate state can be checked
 * once the launch is over. The address tests build a delegate without launching and set the
 * component ids by hand. The outside components are shared objects whose counters keep running, so
 * a test compares differences or relies on the calls already made by the launch.
 */
#include "tests/app/AppTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AudioSession.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/QQPlatform.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <optional>

namespace app_testing {
namespace {

using LaunchTest = AppTest;

// What the world looked like when a start-up step had just finished.
struct StepView {
    std::string step;
    // Clock seconds since just before the launch, not an absolute time.
    double clock = 0;
    bool databaseInDocuments = false;
    bool databaseOpen = false;
    bool windowShown = false;
    bool tabFrameIsRoot = false;
    // True once the held page views contain code "3".
    bool launchPageViewLogged = false;
};

bool contains(const std::vector<std::string>& codes, const std::string& code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST_F(LaunchTest, StartsComponentsPreparesTheDatabaseThenShowsTheFrameHoldsAndLogsTheStart)
{
    const double start = fnd::Clock::current().now();
    std::vector<StepView> steps;
    // The hook has to be in place before start-up runs, or the first steps would pass unrecorded.
    launch([&](AppDelegate& made) {
        made.onLaunchStep = [&](std::string_view step) {
            const auto& windows = ui::Application::shared().windows();
            // The emptiness check guards front(), and `shown` in turn guards the root controller
            // lookup below, because the early steps run before there is a window.
            const bool shown = !windows.empty() && !windows.front()->isHidden();
            steps.push_back({std::string(step), fnd::Clock::current().now() - start,
                std::filesystem::exists(fnd::Sandbox::documents() / "job.db"), DBUtils::sharedDBUtils().dbo() != nullptr,
                shown,
                shown && std::dynamic_pointer_cast<MainTabBarViewController>(windows.front()->rootViewController()) != nullptr,
                contains(heldPageViews(), "3")});
        };
    });

    std::vector<std::string> names;
    for (const auto& view : steps)
        names.push_back(view.step);
    // Comparing the whole list checks the order and also catches a missing, extra or repeated
    // step.
    EXPECT_EQ(names, (std::vector<std::string> {"crashReporter", "audio", "statusBar", "analytics", "sharing", "weChat",
                         "qq", "copyDatabase", "prepareDatabase", "window", "statusBarStyle", "tabFrame", "hold",
                         "pageView"}));
    ASSERT_EQ(steps.size(), 14U);
    // The search result is dereferenced without a check, so ask only for names from the list
    // compared above.
    const auto at = [&](const std::string& name) {
        return *std::find_if(steps.begin(), steps.end(), [&](const StepView& view) { return view.step == name; });
    };
    // The file must be in Documents before it is opened, and the database must be open before the
    // window appears, since the frame's screens come after it.
    EXPECT_TRUE(at("copyDatabase").databaseInDocuments);
    EXPECT_FALSE(at("copyDatabase").databaseOpen);
    EXPECT_TRUE(at("prepareDatabase").databaseOpen);
    EXPECT_FALSE(at("prepareDatabase").windowShown);
    EXPECT_TRUE(at("tabFrame").tabFrameIsRoot);
    // No clock time passes before the hold, so the time at the end of the hold is exactly its
    // length.
    EXPECT_DOUBLE_EQ(at("tabFrame").clock, 0);
    // The start is logged after the hold, so the page view is still absent when the hold ends and
    // present one step later.
    EXPECT_FALSE(at("hold").launchPageViewLogged);
    EXPECT_DOUBLE_EQ(at("hold").clock, AppDelegate::kLaunchHoldSeconds);
    EXPECT_TRUE(at("pageView").launchPageViewLogged);
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey(DBUtils::kRecommendedTableFlag));
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey(DBUtils::kFunctionsTableFlag));

    // What the outside components were told, from the settings.
    EXPECT_EQ(svc::CrashReporter::shared().appId(), kCrashReporterAppId);
    auto& analytics = svc::Analytics::shared();
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_TRUE(analytics.appKeyMatches(kAnalyticsAppKey));
    // The version comes from the bundle's information dictionary, while the keys and ids come from
    // the package settings.
    EXPECT_EQ(analytics.appVersion(), fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    EXPECT_EQ(analytics.reportPolicy(), svc::Analytics::ReportPolicy::RealTime);
    EXPECT_EQ(analytics.channelId(), std::nullopt);
    EXPECT_EQ(analytics.onlineConfigUpdateCount(), 1U);
    auto& sharing = svc::SocialShare::shared();
    // Sharing is given the same key as analytics; there is no separate setting for it.
    EXPECT_TRUE(sharing.appKeyMatches(kAnalyticsAppKey));
    EXPECT_EQ(sharing.weChatAppId(), kWeChatAppId);
    EXPECT_TRUE(sharing.weChatAppSecretMatches(kWeChatAppSecret));
    EXPECT_EQ(sharing.shareURL(), kShareLink);
    // The launch itself makes the application active once; the life-cycle test below counts on
    // from this 1.
    EXPECT_EQ(sharing.becameActiveCount(), 1U);
    EXPECT_EQ(svc::QQPlatform::shared().appId(), kQQAppId);
    EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::AudioSession::Category::Playback);
    auto& application = ui::Application::shared();
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(application.delegate(), delegate);
    EXPECT_EQ(application.keyWindow(), delegate->window());
    EXPECT_EQ(delegate->window()->backgroundColor(), gfx::Color::white());
}

TEST_F(LaunchTest, KeepsADatabaseAlreadyInDocuments)
{
    const auto documents = fnd::Sandbox::documents();
    std::filesystem::create_directories(documents);
    const auto kept = documents / "job.db";
    ASSERT_TRUE(fnd::FileManager::defaultManager().copyItem(JOBCLIENT_PACKAGED_JOB_DB, kept));
    fnd::UserDefaults::standard().setBool(DBUtils::kRecommendedTableFlag, true);
    // An unchanged write time is the sign that the file was left alone.
    const auto before = std::filesystem::last_write_time(kept);

    // A file already at the target counts as success, so true does not mean that something was
    // copied.
    EXPECT_TRUE(AppDelegate::copyMissingFileToPath(testing_support::packageDir() / "job.db", documents));
    EXPECT_EQ(std::filesystem::last_write_time(kept), before);
    const auto elsewhere = testing_support::tempDir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    EXPECT_TRUE(AppDelegate::copyMissingFileToPath(testing_support::packageDir() / "job.db", elsewhere));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "job.db"));
    // Here the target has no such file, so a copy has to be tried, and the missing source makes
    // the answer false.
    EXPECT_FALSE(AppDelegate::copyMissingFileToPath(testing_support::tempDir() / "missing.db", elsewhere));
}

// The hand-off alone, without the home screen that acts on the command and takes it away.
TEST_F(LaunchTest, AddressesOfTheOwnSchemeAreStoredAndAnnouncedOthersGoToTheirComponent)
{
    delegate = std::make_shared<AppDelegate>();
    // Without a launch nobody hands the settings to the components, so their ids are set here; the
    // routing below depends on them.
    svc::QQPlatform::shared().setAppId(kQQAppId);
    svc::SocialShare::shared().setWeChatAppId(kWeChatAppId, kWeChatAppSecret, kShareLink);
    std::vector<fnd::Value> announced;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(AppDelegate::kSchemaURLOpen,
        [&](const fnd::Notification& notification) { announced.push_back(notification.userInfo); });
    auto& application = ui::Application::shared();
    const std::string qqAddress = std::string("tencent") + kQQAppId + "://qzapp/mqzone/0";

    struct Case {
        std::string url;
        std::optional<std::string> stored; // the "param" stored and announced
        bool toQQ;
        bool toSharing;
    };
    const std::vector<Case> cases {
        {"tovanapp://", "", false, false},
        {"tovanapp://jobdetail?param=5", "jobdetail?param=5", false, false},
        {"tovanapp://article?param=http://x/a?b=1&c=2", "article?param=http://x/a?b=1&c=2", false, false},
        {"tovanapp:", std::nullopt, false, true},
        {"tovanappx://jobdetail", std::nullopt, false, true},
        {qqAddress, std::nullopt, true, false},
        {"tencent999999999://qzapp", std::nullopt, false, true},
        {std::string(kWeChatAppId) + "://oauth?code=1", std::nullopt, false, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.url);
        // Clears what the previous case left, or an address that stores nothing would seem to have
        // stored something.
        fnd::UserDefaults::standard().removeObjectForKey(AppDelegate::kSchemaURLOpen);
        announced.clear();
        // The counters run on through all the cases, so each case looks only at the difference it
        // makes.
        const auto qqBefore = svc::QQPlatform::shared().openedURLCount();
        const auto sharingBefore = svc::SocialShare::shared().openedURLCount();

        const bool answer = delegate->applicationOpenURL(application, testCase.url, "com.example.source");

        const auto stored = fnd::UserDefaults::standard().objectForKey(AppDelegate::kSchemaURLOpen);
        if (testCase.stored) {
            EXPECT_TRUE(answer);
            const fnd::Value expected {{"param", *testCase.stored}};
            EXPECT_EQ(stored, expected);
            // The stored object and the announced one are equal, and there is exactly one
            // announcement for each address.
            EXPECT_EQ(announced, std::vector<fnd::Value> {expected});
        } else {
            EXPECT_EQ(stored, std::nullopt);
            EXPECT_TRUE(announced.empty());
        }
        EXPECT_EQ(svc::QQPlatform::shared().openedURLCount() - qqBefore, testCase.toQQ ? 1U : 0U);
        EXPECT_EQ(svc::SocialShare::shared().openedURLCount() - sharingBefore, testCase.toSharing ? 1U : 0U);
    }
    EXPECT_TRUE(delegate->applicationOpenURL(application, qqAddress, ""));
    EXPECT_TRUE(delegate->applicationOpenURL(application, std::string(kWeChatAppId) + "://oauth?code=1", ""));
    // For foreign addresses the answer tells whether the component recognised them: this one is
    // handed to sharing and counted there in the loop above, yet the result is false.
    EXPECT_FALSE(delegate->applicationOpenURL(application, "tencent999999999://qzapp", ""));
}

TEST_F(LaunchTest, ASecondOwnSchemeAddressReplacesTheFirst)
{
    delegate = std::make_shared<AppDelegate>();
    auto& application = ui::Application::shared();
    delegate->applicationOpenURL(application, "tovanapp://jobdetail?param=5", "");
    delegate->applicationOpenURL(application, "tovanapp://companydetail?param=9", "");
    // There is one slot under one key, so an address not yet taken away is lost when the next one
    // arrives.
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(AppDelegate::kSchemaURLOpen),
        (fnd::Value {{"param", "companydetail?param=9"}}));
}

TEST_F(LaunchTest, TheOlderHandOffNeverTakesTheOwnScheme)
{
    delegate = std::make_shared<AppDelegate>();
    svc::QQPlatform::shared().setAppId(kQQAppId);
    auto& application = ui::Application::shared();
    // This entry does not look for the own scheme: the address goes to sharing like any unknown
    // one, and nothing is stored. QQ addresses are still recognised, as the last line shows.
    delegate->applicationHandleOpenURL(application, "tovanapp://jobdetail?param=5");
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(AppDelegate::kSchemaURLOpen), std::nullopt);
    EXPECT_EQ(svc::SocialShare::shared().openedURLs(), std::vector<std::string> {"tovanapp://jobdetail?param=5"});
    EXPECT_TRUE(delegate->applicationHandleOpenURL(application, std::string("tencent") + kQQAppId + "://x"));
}

TEST_F(LaunchTest, OnlyAPushOfTypeOneShowsTheNewMessageAlert)
{
    launch();
    auto& application = ui::Application::shared();
    // The type must be the string "1": the number 1 is ignored, as are another type, an empty
    // payload and one without a type.
    for (const fnd::Value& payload : {fnd::Value {{"type", "2"}}, fnd::Value::object(), fnd::Value {{"type", 1}},
                                      fnd::Value {{"aps", {{"alert", "x"}}}}}) {
        delegate->applicationDidReceiveRemoteNotification(application, payload);
        EXPECT_TRUE(application.alerts().empty()) << payload.dump();
    }

    delegate->applicationDidReceiveRemoteNotification(application, {{"type", "1"}, {"id", "77"}});
    // Fatal on failure, because front() below needs an alert to exist.
    ASSERT_EQ(application.alerts().size(), 1U);
    const auto alert = application.alerts().front();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "你有一条新消息，是否查看");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "关闭");
    // With two buttons the indexes are 0 and 1, so subtracting the cancel index from 1 gives the
    // other: cancel at 0 makes it 1.
    EXPECT_EQ(alert->buttonTitleAtIndex(1 - alert->cancelButtonIndex()), "查看");
    EXPECT_TRUE(ui::Driver::pressAlertButton("查看"));
    // Gives the dismissal time to finish before the list of alerts is checked.
    testing_support::advance(1);
    EXPECT_TRUE(application.alerts().empty());
}

TEST_F(LaunchTest, LifeCycleCallsAnnounceTheBackgroundAndShowTheStatusBar)
{
    launch();
    auto& application = ui::Application::shared();
    int backgrounds = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(AppDelegate::kDidEnterBackGround,
        [&](const fnd::Notification&) { ++backgrounds; });
    delegate->applicationDidEnterBackground(application);
    delegate->applicationDidEnterBackground(application);
    // Each call posts again; two calls in a row are not merged into one.
    EXPECT_EQ(backgrounds, 2);

    // Hidden by hand before each call, so that a visible bar can only come from the call under
    // test.
    application.setStatusBarHidden(true);
    delegate->applicationWillEnterForeground(application);
    EXPECT_FALSE(application.isStatusBarHidden());
    application.setStatusBarHidden(true);
    delegate->applicationDidBecomeActive(application);
    EXPECT_FALSE(application.isStatusBarHidden());
    // One from the launch and one from the direct call above; returning to the foreground adds
    // none.
    EXPECT_EQ(svc::SocialShare::shared().becameActiveCount(), 2U);
}

TEST_F(LaunchTest, RunningTheApplicationEndsWhenItIsAskedToTerminate)
{
    // Asked for before the run starts, so that the loop ends by itself instead of blocking the
    // test.
    ui::Application::shared().terminate();
    std::shared_ptr<AppDelegate> made;
    const int result = ui::runApplication(0, nullptr, [&] {
        // The delegate is also kept outside the factory, so that it can be inspected after the run
        // has returned.
        made = std::make_shared<AppDelegate>();
        return made;
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->mainTabBar());
    // Handed to the fixture so that its TearDown releases the delegate before the databases are
    // closed.
    delegate = made;
}

} // namespace
} // namespace app_testing
