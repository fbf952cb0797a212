/*
 * Keeps the process-wide record of windows, alerts, action sheets, status bar settings and
 * requests to the system. Windows are listed by registerWindow, and windowVisibilityChanged then
 * switches the strong reference that keeps a shown one alive, so a window has to be registered
 * before that change can reach its entry. windows() gives the sorted list that layout and touch
 * lookup walk. Layout requests are gathered into one pass on the main run loop.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ShareComposerController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

std::string schemeOf(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    return fnd::toLower(std::string_view(url).substr(0, colon));
}

} // namespace

Application& Application::shared()
{
    static std::shared_ptr<Application> application = std::make_shared<Application>();
    return *application;
}

Application::Application()
{
    reset();
    ShareComposerController::install();
}

Application::~Application() = default;

void Application::reset()
{
    delegate_.reset();
    windows_.clear();
    keyWindow_.reset();
    statusBarHidden_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarOrientation_ = fnd::Device::Orientation::Portrait;
    idleTimerDisabled_ = false;
    badgeNumber_ = 0;
    networkActivityVisible_ = false;
    terminationRequested_ = false;
    openedURLs_.clear();
    canOpenQueries_.clear();
    openableSchemes_ = {{"http", true}, {"https", true}, {"tel", true}, {"sms", true}, {"mailto", true}};
    alerts_.clear();
    actionSheets_.clear();
    layoutPassPending_ = false;
}

void Application::resetForTesting()
{
    Application& application = shared();
    // Taken out first: hiding a window reports back to the application.
    auto entries = std::move(application.windows_);
    // These locals hold the old alerts and sheets until the function returns, so they are released
    // only after the lists have been reset.
    auto alerts = std::move(application.alerts_);
    auto sheets = std::move(application.actionSheets_);
    application.reset();
    Keyboard::shared().reset();
    AnimationTiming::reset();
    for (auto& entry : entries) {
        if (auto window = entry.window.lock())
            window->clearFirstResponder();
    }
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    result.reserve(windows_.size());
    for (const auto& entry : windows_) {
        if (auto window = entry.window.lock())
            result.push_back(std::move(window));
    }
    // Asked on every layout pass, and windows mostly come in level order: sorted only when not.
    const auto byLevel = [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); };
    // The stable sort keeps windows of equal level in registration order: A, B and C with levels
    // 0, 2 and 0 come out as A, C, B.
    if (!std::is_sorted(result.begin(), result.end(), byLevel))
        std::stable_sort(result.begin(), result.end(), byLevel);
    return result;
}

std::shared_ptr<Window> Application::firstWindow() const
{
    auto all = windows();
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<Window> Application::windowAtPoint(gfx::Point screenPoint) const
{
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const auto& window = *it;
        if (!window->receivesTouches())
            continue;
        // Pending layout is settled first so that the hit test sees current positions; hitTest
        // takes the point in the window's own coordinates.
        window->layoutIfNeeded();
        if (window->hitTest(window->convertPointFromSuperview(screenPoint)))
            return window;
    }
    return nullptr;
}

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Entries refer to hidden windows only weakly, so dead ones are swept out here; a window
    // already listed keeps its place and its entry.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const WindowEntry& entry) {
        return entry.window.expired();
    }), windows_.end());
    for (const auto& entry : windows_) {
        if (entry.window.lock() == window)
            return;
    }
    windows_.push_back(WindowEntry{window, window->isHidden() ? nullptr : window, nextWindowOrder_++});
}

void Application::windowVisibilityChanged(const std::shared_ptr<Window>& window)
{
    for (auto& entry : windows_) {
        if (entry.window.lock() == window) {
            entry.shown = window->isHidden() ? nullptr : window;
            break;
        }
    }
    // A hidden window gives up key status, and no other window is picked in its place.
    if (window->isHidden() && keyWindow_.lock() == window)
        keyWindow_.reset();
    if (!window->isHidden())
        setNeedsLayoutPass();
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window)
{
    keyWindow_ = window;
}

void Application::setStatusBarHidden(bool hidden, bool)
{
    statusBarHidden_ = hidden;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool)
{
    statusBarStyle_ = style;
}

bool Application::openURL(const std::string& url)
{
    // Recorded whether or not the scheme is answered; a scheme missing from the map counts as not
    // openable.
    openedURLs_.add(url);
    auto it = openableSchemes_.find(schemeOf(url));
    return it != openableSchemes_.end() && it->second;
}

bool Application::canOpenURL(const std::string& url)
{
    canOpenQueries_.add(url);
    auto it = openableSchemes_.find(schemeOf(url));
    return it != openableSchemes_.end() && it->second;
}

void Application::setCanOpenScheme(const std::string& scheme, bool canOpen)
{
    openableSchemes_[fnd::toLower(scheme)] = canOpen;
}

void Application::layoutWindows()
{
    for (const auto& window : windows())
        window->layoutIfNeeded();
}

void Application::setNeedsLayoutPass()
{
    // A pass dropped with the loop's queue (between tests) must not block the next one.
    if (layoutPassPending_ && fnd::RunLoop::main().pendingCount() > 0)
        return;
    layoutPassPending_ = true;
    fnd::RunLoop::main().post([] {
        Application& application = shared();
        // Cleared before the layout, so that a request made while views are being laid out can
        // post another pass instead of being taken for this one.
        application.layoutPassPending_ = false;
        application.layoutWindows();
    });
}

void Application::alertDidShow(std::shared_ptr<AlertView> alert)
{
    // Compared by identity, so showing the same alert twice lists it once and keeps its place in
    // the oldest-first order.
    if (std::find(alerts_.begin(), alerts_.end(), alert) == alerts_.end())
        alerts_.push_back(std::move(alert));
}

void Application::alertDidHide(const AlertView* alert)
{
    // The raw pointer is only compared. Erasing may release the last reference, so a caller that
    // goes on using the alert must hold its own.
    alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(),
        [alert](const auto& shown) { return shown.get() == alert; }), alerts_.end());
}

void Application::actionSheetDidShow(std::shared_ptr<ActionSheet> sheet)
{
    if (std::find(actionSheets_.begin(), actionSheets_.end(), sheet) == actionSheets_.end())
        actionSheets_.push_back(std::move(sheet));
}

void Application::actionSheetDidHide(const ActionSheet* sheet)
{
    actionSheets_.erase(std::remove_if(actionSheets_.begin(), actionSheets_.end(),
        [sheet](const auto& shown) { return shown.get() == sheet; }), actionSheets_.end());
}

void Application::terminate()
{
    // Set before the stop is posted: runApplication rereads the flag each time the loop returns,
    // and would start it again if it were still false.
    terminationRequested_ = true;
    // Posted rather than stopped at once, so that a request made before the loop runs still
    // ends it.
    fnd::RunLoop::main().post([] { fnd::RunLoop::main().stop(); });
}

} // namespace ui
