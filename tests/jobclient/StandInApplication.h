#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class TabBarController;
class Window;
} // namespace ui

// A small application for driving the interpreter: two tabs, "首页" and "我", each in a
// navigation frame. The home screen shows "欢迎使用", a button "打开详情" (tag 7) that pushes a
// screen titled "详情", a button "提示" that shows an alert with "取消" and "确定", a text field
// (tag 9) and a count of taps on its button; "我" shows "个人中心". It records what the
// application was told.
class StandInApplication : public ui::ApplicationDelegate, public std::enable_shared_from_this<StandInApplication> {
public:
    // A fresh application launched with this delegate, the launch's work run.
    static std::shared_ptr<StandInApplication> launchFresh();

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override;
    void applicationDidEnterBackground(ui::Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { events.push_back("foreground"); }
    // Takes its own "tovanapp:" addresses only.
    bool applicationOpenURL(ui::Application&, const std::string& url, const std::string&) override
    {
        events.push_back("open " + url);
        return url.starts_with("tovanapp:");
    }
    void applicationDidReceiveRemoteNotification(ui::Application&, const fnd::Value& userInfo) override
    {
        events.push_back("push " + fnd::stringValue(userInfo["type"]));
    }
    void applicationWillTerminate(ui::Application&) override { events.push_back("terminate"); }

    std::vector<std::string> events;
    int detailTaps = 0;
    std::string alertAnswer;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
};
