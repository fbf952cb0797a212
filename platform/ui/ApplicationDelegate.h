#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace ui {

class Application;

// What the application tells the program's own delegate. Every method is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // `launchOptions` is an object (empty when the program was simply started).
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::Value& /*launchOptions*/)
    {
        return true;
    }
    virtual void applicationWillResignActive(Application&) { }
    virtual void applicationDidEnterBackground(Application&) { }
    virtual void applicationWillEnterForeground(Application&) { }
    virtual void applicationDidBecomeActive(Application&) { }
    virtual void applicationWillTerminate(Application&) { }
    // An address of the program's own scheme, opened from outside.
    virtual bool applicationOpenURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/)
    {
        return false;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const fnd::Bytes&) { }
    virtual void applicationDidFailToRegisterForRemoteNotifications(Application&, const std::string& /*error*/) { }
    virtual void applicationDidReceiveRemoteNotification(Application&, const fnd::Value& /*userInfo*/) { }
};

} // namespace ui
