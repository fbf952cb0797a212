#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Responder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Window;
}

class MainTabBarViewController;

// The application's delegate: starts the outside components, prepares job.db, shows the window
// with the tab frame, and answers the life-cycle calls, addresses opened from outside and push
// notifications. Nothing is kept in a store of its own: there is nothing to save at termination.
// Main thread only.
class AppDelegate : public ui::Responder,
                    public ui::ApplicationDelegate,
                    public ui::NavigationControllerDelegate,
                    public ui::AlertViewDelegate {
public:
    // Seconds the main thread is held after the tab frame shows, on the clock.
    static constexpr double kLaunchHoldSeconds = 3.5;
    // Scripted runs that check screens, not the start picture, start without the hold.
    static void setLaunchHeld(bool held);
    // Ends the hold at once, the one under way or any to come in this process: a program being
    // stopped shows no start picture. Any thread.
    static void endLaunchHold();
    static constexpr std::string_view kOwnScheme = "tovanapp://";
    static constexpr const char* kSchemaURLOpen = "SchemaURLOpen";
    static constexpr const char* kDidEnterBackGround = "didEnterBackGround";
    static constexpr const char* kPushMessage = "你有一条新消息，是否查看";

    AppDelegate();
    ~AppDelegate() override;

    // The start-up sequence; always true.
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
        const fnd::Value& launchOptions) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    // Own-scheme addresses ("tovanapp://" exactly) are stored under "SchemaURLOpen" and
    // announced, and give true; "tencent<QQ app id>" goes to QQ, any other to sharing, and
    // their answer is returned.
    bool applicationOpenURL(ui::Application& application, const std::string& url,
        const std::string& sourceApplication) override;
    // The older hand-off: QQ or sharing only, never the own scheme.
    bool applicationHandleOpenURL(ui::Application& application, const std::string& url);
    // A payload whose "type" is the text "1" shows the new-message alert; others nothing.
    void applicationDidReceiveRemoteNotification(ui::Application& application, const fnd::Value& userInfo) override;

    // Copies the package's job.db into Documents unless one is there.
    void copyFileFromResourceTOSandbox();
    // Copies `file` into `folder` under its own name unless a file of that name is there: true
    // when it was there already, else whether the copy succeeded.
    static bool copyMissingFileToPath(const std::filesystem::path& file, const std::filesystem::path& folder);

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::shared_ptr<MainTabBarViewController>& mainTabBar() const { return mainTabBar_; }

    // Told the name of each start-up step as it finishes, in order: "crashReporter", "audio",
    // "statusBar", "analytics", "sharing", "weChat", "qq", "copyDatabase", "prepareDatabase",
    // "window", "statusBarStyle", "tabFrame", "hold", "pageView".
    std::function<void(std::string_view step)> onLaunchStep;

private:
    bool handOffToComponents(const std::string& url);
    void stepDone(std::string_view step);

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<MainTabBarViewController> mainTabBar_;
};
