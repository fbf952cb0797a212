#pragma once

#include "platform/foundation/Device.h"
#include "platform/graphics/Point.h"
#include "platform/services/LatestRecords.h"
#include "platform/ui/Responder.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class AlertView;
class ApplicationDelegate;
class Window;

enum class StatusBarStyle { Default, LightContent };

// The running program as the platform sees it: its windows, its alerts, the status bar and
// the things it asked of the system. One shared instance; main thread only.
class Application : public Responder {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Every living window, back to front: by level, then in the order they were listed.
    std::vector<std::shared_ptr<Window>> windows() const;
    // The back-most window (the program's main window); nothing when there is none.
    std::shared_ptr<Window> firstWindow() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // The front-most shown window that takes a touch at the point (screen coordinates).
    std::shared_ptr<Window> windowAtPoint(gfx::Point screenPoint) const;

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // How the screens stand, which may differ from how the person holds the phone: they turn
    // only to an orientation the front-most screen supports. Set by ui::Screen.
    fnd::Device::Orientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(fnd::Device::Orientation orientation) { statusBarOrientation_ = orientation; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    int applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int number) { badgeNumber_ = number; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityVisible_ = visible; }

    // Addresses are handed to the system, which here only records them: the latest few, oldest
    // first, and a count of all. An address can be opened when its scheme is one the system
    // answers (see setCanOpenScheme).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url);
    std::vector<std::string> openedURLs() const { return openedURLs_.latest(); }
    std::size_t openedURLCount() const { return openedURLs_.count(); }
    std::vector<std::string> canOpenURLQueries() const { return canOpenQueries_.latest(); }
    std::size_t canOpenURLQueryCount() const { return canOpenQueries_.count(); }
    // By default "http", "https", "tel", "sms" and "mailto" are answered; schemes compare
    // without regard to case.
    void setCanOpenScheme(const std::string& scheme, bool canOpen);

    // Alerts and action sheets on the screen now, oldest first.
    const std::vector<std::shared_ptr<AlertView>>& alerts() const { return alerts_; }
    const std::vector<std::shared_ptr<ActionSheet>>& actionSheets() const { return actionSheets_; }

    // Lays out every window's views that need it.
    void layoutWindows();

    // Asks the program to end: the main run loop that runApplication runs stops when it
    // reaches the request. Safe from any thread.
    void terminate();
    bool isTerminationRequested() const { return terminationRequested_.load(); }

    // Drops every window, alert and action sheet, hides the keyboard and returns every
    // setting to its start (between tests).
    static void resetForTesting();

    // For the layer's own classes.
    void registerWindow(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void setNeedsLayoutPass();
    void alertDidShow(std::shared_ptr<AlertView> alert);
    void alertDidHide(const AlertView* alert);
    void actionSheetDidShow(std::shared_ptr<ActionSheet> sheet);
    void actionSheetDidHide(const ActionSheet* sheet);

    Application();
    ~Application() override;

private:
    struct WindowEntry {
        std::weak_ptr<Window> window;
        // Held while the window shows, so a shown window stays on the screen.
        std::shared_ptr<Window> shown;
        std::uint64_t order;
    };

    void reset();

    std::weak_ptr<ApplicationDelegate> delegate_;
    std::vector<WindowEntry> windows_;
    std::uint64_t nextWindowOrder_ = 0;
    std::weak_ptr<Window> keyWindow_;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    fnd::Device::Orientation statusBarOrientation_ = fnd::Device::Orientation::Portrait;
    bool idleTimerDisabled_ = false;
    int badgeNumber_ = 0;
    bool networkActivityVisible_ = false;
    svc::LatestRecords<std::string> openedURLs_;
    svc::LatestRecords<std::string> canOpenQueries_;
    std::map<std::string, bool> openableSchemes_;
    std::vector<std::shared_ptr<AlertView>> alerts_;
    std::vector<std::shared_ptr<ActionSheet>> actionSheets_;
    bool layoutPassPending_ = false;
    std::atomic<bool> terminationRequested_ {false};
};

} // namespace ui
