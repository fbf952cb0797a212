#pragma once

#include "core/ServiceCall.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fnd {
class Timer;
}
namespace ui {
class Button;
}

// The wait of a code button after a sent SMS code. The only state is the session's sendTime
// (whole seconds since 1970, 0 when no wait runs), so every code button of the run counts down
// the same wait: a screen opened during it resumes it at once. While waiting the button is
// disabled and titled "%d秒"; the tick that ends the wait restores "获取验证码", enables the
// button and sets sendTime to 0. The tick runs only while its screen is visible (pause() and
// resume() follow the screen's appearance) and recomputes the seconds left from the clock.
//
// Main thread only. The button is held weakly; destroying the countdown ends its tick.
class SMSCountdown : public std::enable_shared_from_this<SMSCountdown> {
public:
    static constexpr int kSeconds = 60;
    static constexpr const char* kIdleTitle = "获取验证码";

    static std::shared_ptr<SMSCountdown> create(std::weak_ptr<ui::Button> button);
    explicit SMSCountdown(std::weak_ptr<ui::Button> button);
    ~SMSCountdown();
    SMSCountdown(const SMSCountdown&) = delete;
    SMSCountdown& operator=(const SMSCountdown&) = delete;

    // The current time in whole seconds since 1970, as sendTime keeps it.
    static std::int64_t now();
    // The seconds left of the shared wait, 0 when none runs.
    static int secondsLeft();

    // Starts ticking when a code was sent 59 seconds ago or less; else leaves the button alone.
    void resumeIfWaiting();
    // A code was sent now: sendTime = now, the waiting look with 60 seconds, ticking.
    void start();
    // Ends any wait at once: no tick, sendTime 0, the idle look.
    void reset();
    // The code request is out (the button takes no tap) or has come back.
    void setRequesting(bool requesting);
    bool isWaiting() const;

    // What a code request came to: the request's status and, on failure, the error text.
    struct Sent {
        long long status = -1;
        std::string error;
    };
    // The SMS code request of `reqType` for `phoneNo`. Blocks; run it on a worker.
    static Sent sendCode(const std::string& phoneNo, const std::string& reqType);
    // The request's end on the screen: the button back, then "错误" / the error text, or
    // "正确" / "发送成功！请注意查收!" and the wait.
    void codeSent(const Sent& sent);

    // The code button's tap on screen: ignored while calls has a "code" request out or the wait
    // runs; an empty phoneNo gets "提示" / missingNumberText; else sendCode on a worker of calls
    // (the button taking no tap meanwhile), then codeSent on the main thread while screen lives.
    template <typename Screen>
    void requestCode(Screen& screen, ServiceCall& calls, const std::string& phoneNo, const std::string& reqType,
                     std::string_view missingNumberText, ServiceCall::Overlay overlay = ServiceCall::Overlay::hud())
    {
        if (calls.running("code") || isWaiting())
            return;
        if (phoneNo.empty()) {
            tellMissingNumber(missingNumberText);
            return;
        }
        setRequesting(true);
        std::weak_ptr<SMSCountdown> weakSelf = weak_from_this();
        calls.start(
            screen, "code", [phoneNo, reqType] { return sendCode(phoneNo, reqType); },
            [weakSelf](Screen&, Sent sent) {
                if (auto countdown = weakSelf.lock())
                    countdown->codeSent(sent);
            },
            std::move(overlay));
    }

    // The screen's appearance: the tick fires at once and goes on, or pauses.
    void resume();
    void pause();

    // One tick: a new title, or the end of the wait.
    void runbtnEvent();

private:
    static void tellMissingNumber(std::string_view text);
    void showWaiting(int seconds);
    void showIdle();
    void startTicking();

    std::weak_ptr<ui::Button> button_;
    std::shared_ptr<fnd::Timer> btnTimer_;
    bool requesting_ = false;
};
