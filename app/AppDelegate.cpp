/*
 * Brings the application up in a fixed order and routes what the system sends it afterwards.
 * Launch configures the outside components from AppConfig, puts the database in place before
 * opening it, shows the window, holds the main thread for the start picture and then logs the page
 * view, reporting each step through stepDone. The hold rests on one process-wide LaunchHold, which
 * endLaunchHold can cut from another thread. Opened addresses are either stored and announced for
 * the application itself or passed on by handOffToComponents.
 */
#include "app/AppDelegate.h"

#include "app/MainTabBarViewController.h"
#include "core/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/net/Transfer.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/QQPlatform.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "store/DBUtils.h"
#include "store/PageViewLogManager.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr const char* kDatabaseName = "job.db";
constexpr const char* kLaunchPageView = "3";

// A plain flag without a lock, read once during launch, so it has to be set on the main thread
// before the launch begins.
bool launchHeld = true;

// The hold's end, which another thread may bring forward.
struct LaunchHold {
    // Guards `cut`, which the waiting main thread reads and another thread may set.
    std::mutex mutex;
    std::condition_variable ended;
    bool cut = false;
};

LaunchHold& launchHold()
{
    // Created on first use and never deleted, so a thread that cuts the hold while the process is
    // shutting down still finds a live mutex.
    static auto* hold = new LaunchHold;
    return *hold;
}

// Sleeps on the clock, as the start picture is held, unless the hold is cut: a virtual clock's
// sleep takes no time, the system clock's is woken by the cut.
void holdLaunch(double seconds)
{
    auto& clock = fnd::Clock::current();
    auto& hold = launchHold();
    std::unique_lock lock(hold.mutex);
    // A virtual clock is advanced rather than waited for, so the condition variable, which runs on
    // real time, is left out. A hold that was already cut does not move the clock.
    if (clock.isVirtual()) {
        if (!hold.cut)
            clock.sleepFor(seconds);
        return;
    }
    // The wait releases the mutex, which lets endLaunchHold take it. The condition is tested
    // before sleeping and after each wake, so an earlier cut returns at once and a stray wake-up
    // goes back to waiting for the time left.
    hold.ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return hold.cut; });
}

} // namespace

void AppDelegate::endLaunchHold()
{
    auto& hold = launchHold();
    {
        // The flag is set under the mutex: otherwise the cut could fall between the waiter's test
        // and its sleep, the notification would be lost and the hold would run its full time.
        std::lock_guard lock(hold.mutex);
        hold.cut = true;
    }
    hold.ended.notify_all();
}

void AppDelegate::setLaunchHeld(bool held)
{
    launchHeld = held;
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::stepDone(std::string_view step)
{
    // The listener is optional, and one set after the launch has begun misses the steps already
    // done.
    if (onLaunchStep)
        onLaunchStep(step);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application, const fnd::Value&)
{
    // Unset, the transport keeps its own limit.
    net::setReplyLimit(AppConfig::replyLimitBytes());

    svc::CrashReporter::shared().startWithAppId(AppConfig::value("crashReporterAppId"));
    stepDone("crashReporter");

    // A refused category changes nothing the application relies on.
    (void)media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::Playback);
    stepDone("audio");

    application.setStatusBarHidden(false);
    stepDone("statusBar");

    // One key serves both analytics and sharing, so a change to this setting affects the two of
    // them.
    const std::string analyticsKey = AppConfig::value("analyticsAppKey");
    auto& analytics = svc::Analytics::shared();
    analytics.setAppVersion(fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    analytics.startWithAppkey(analyticsKey, svc::Analytics::ReportPolicy::RealTime, std::nullopt);
    analytics.updateOnlineConfig();
    stepDone("analytics");

    auto& sharing = svc::SocialShare::shared();
    sharing.setAppKey(analyticsKey);
    stepDone("sharing");
    sharing.setWeChatAppId(AppConfig::value("weChatAppId"), AppConfig::value("weChatAppSecret"),
        AppConfig::value("shareLink"));
    stepDone("weChat");
    // QQ answers only addresses of its own application id.
    svc::QQPlatform::shared().setAppId(AppConfig::value("qqAppId"));
    stepDone("qq");

    // The packaged file has to be copied before the database is opened. If opening created a
    // job.db first, the copy would find a file there and be skipped, leaving the packaged content
    // out.
    copyFileFromResourceTOSandbox();
    stepDone("copyDatabase");
    DBUtils& database = DBUtils::sharedDBUtils();
    database.setupDB(std::string(kDatabaseName));
    database.openDB();
    database.createTablesInBackground();
    stepDone("prepareDatabase");

    window_ = ui::Window::create(ui::Screen::main().bounds());
    window_->setBackgroundColor(gfx::Color::white());
    stepDone("window");
    // The light status bar text is set only from system version 7 on; the step is reported either
    // way.
    if (fnd::Device::current().systemVersionNumber() >= 7)
        application.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    stepDone("statusBarStyle");

    mainTabBar_ = MainTabBarViewController::create();
    // The root is set before the window becomes visible, so the tab frame is there from the
    // window's first showing and through the hold.
    window_->setRootViewController(mainTabBar_);
    window_->makeKeyAndVisible();
    stepDone("tabFrame");

    // The start picture stays up while the main thread is held.
    if (launchHeld)
        holdLaunch(kLaunchHoldSeconds);
    // Reported even when no hold took place, so a listener sees the same sequence of steps in both
    // cases.
    stepDone("hold");
    PageViewLogManager::sharedPageViewLogManager()->userPVLog(kLaunchPageView);
    stepDone("pageView");
    return true;
}

void AppDelegate::applicationDidEnterBackground(ui::Application&)
{
    fnd::NotificationCenter::defaultCenter().post(kDidEnterBackGround);
}

void AppDelegate::applicationWillEnterForeground(ui::Application& application)
{
    // Shown again on each return and each activation, in case the bar was hidden in the meantime.
    application.setStatusBarHidden(false);
}

void AppDelegate::applicationDidBecomeActive(ui::Application& application)
{
    svc::SocialShare::shared().applicationDidBecomeActive();
    application.setStatusBarHidden(false);
}

bool AppDelegate::applicationOpenURL(ui::Application&, const std::string& url, const std::string&)
{
    if (fnd::hasPrefix(url, kOwnScheme)) {
        const fnd::Value command {{"param", url.substr(kOwnScheme.size())}};
        // Written without synchronising: the home screen reads it in this run.
        fnd::UserDefaults::standard().setObject(kSchemaURLOpen, command);
        // Posted after the value is stored, so an observer that reads the defaults while handling
        // the notification finds this address and not an earlier one.
        fnd::NotificationCenter::defaultCenter().post(kSchemaURLOpen, nullptr, command);
        return true;
    }
    return handOffToComponents(url);
}

bool AppDelegate::applicationHandleOpenURL(ui::Application&, const std::string& url)
{
    return handOffToComponents(url);
}

bool AppDelegate::handOffToComponents(const std::string& url)
{
    const std::string qqAppId = AppConfig::value("qqAppId");
    // Without the test for an empty id the prefix would shrink to "tencent", and addresses of
    // other applications would go to QQ too. With the id 100 the prefix is "tencent100".
    if (!qqAppId.empty() && fnd::hasPrefix(url, "tencent" + qqAppId))
        return svc::QQPlatform::shared().handleOpenURL(url);
    return svc::SocialShare::shared().handleOpenURL(url);
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application&, const fnd::Value& userInfo)
{
    // The key is checked first because reading a missing one from a constant object is not
    // allowed.
    if (!userInfo.is_object() || !userInfo.contains("type"))
        return;
    const fnd::Value& type = userInfo["type"];
    // The type is tested before it is read as text, so a payload with the number 1 is ignored
    // rather than causing a failed conversion.
    if (!type.is_string() || type.get<std::string>() != "1")
        return;
    // shared_from_this needs the delegate to be owned by a shared_ptr; without such an owner it
    // throws. The alert is given a weak pointer, which does not prolong the delegate's life.
    std::weak_ptr<ui::AlertViewDelegate> delegate
        = std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<AppDelegate>(shared_from_this()));
    // Both buttons only close the alert.
    ui::AlertView::create("", kPushMessage, delegate, std::string("关闭"), {"查看"})->show();
}

void AppDelegate::copyFileFromResourceTOSandbox()
{
    // A job.db already in Documents is kept, with whatever earlier runs wrote to it, so a newer
    // packaged file does not replace it.
    if (fnd::FileManager::defaultManager().fileExists(fnd::Sandbox::documents() / kDatabaseName))
        return;
    if (auto source = fnd::Bundle::main().pathForResource("job", "db"))
        copyMissingFileToPath(*source, fnd::Sandbox::documents());
}

bool AppDelegate::copyMissingFileToPath(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    auto& files = fnd::FileManager::defaultManager();
    const auto target = folder / file.filename();
    // Only the name is compared, not the content. For example, "/pkg/job.db" copied into "/data"
    // has the target "/data/job.db", and any file there counts as success.
    if (files.fileExists(target))
        return true;
    return files.copyItem(file, target);
}
