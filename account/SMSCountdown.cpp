/*
 * Runs the 60-second wait on a code button, with the session's sendTime as the shared record and a
 * one-second timer as this object's own part. A code request goes through sendCode on a worker to
 * codeSent on the main thread, which starts the wait on success. Each tick works out the seconds
 * anew from sendTime, so a late or skipped tick does not lengthen the wait. When the wait ends,
 * sendTime goes back to 0 and the button to its idle look.
 */
#include "account/SMSCountdown.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "service/UserRequest.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const gfx::Color kIdleColor = gfx::Color::fromRgb255(0, 153, 252);

// The insets of 10 keep the picture's borders unstretched at any button size; if the picture does
// not load, the old background stays.
void setBackground(ui::Button& button, std::string_view picture)
{
    if (auto image = Common::fileLoadPNGWithName(picture))
        button.setBackgroundImage(image->resizable({10, 10, 10, 10}));
}

} // namespace

std::shared_ptr<SMSCountdown> SMSCountdown::create(std::weak_ptr<ui::Button> button)
{
    return std::make_shared<SMSCountdown>(std::move(button));
}

SMSCountdown::SMSCountdown(std::weak_ptr<ui::Button> button)
    : button_(std::move(button))
{
}

SMSCountdown::~SMSCountdown()
{
    if (btnTimer_)
        btnTimer_->invalidate();
}

std::int64_t SMSCountdown::now()
{
    return static_cast<std::int64_t>(std::floor(fnd::Clock::current().now()));
}

// With sendTime 1000 and the clock at 1042 this gives 18; from 1060 on it gives 0, and a clock set
// back to 990 gives 60, not 70.
int SMSCountdown::secondsLeft()
{
    const std::int64_t sent = UserDataManager::sharedUserDataManager()->sendTime();
    if (sent == 0)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(sent + kSeconds - now(), 0, kSeconds));
}

void SMSCountdown::resumeIfWaiting()
{
    const std::int64_t sent = UserDataManager::sharedUserDataManager()->sendTime();
    if (sent == 0 || now() - sent > kSeconds - 1)
        return;
    startTicking();
    showWaiting(secondsLeft());
}

void SMSCountdown::start()
{
    // Stored before the ticking starts, because every tick measures from it.
    UserDataManager::sharedUserDataManager()->setSendTime(now());
    startTicking();
    showWaiting(kSeconds);
}

void SMSCountdown::reset()
{
    if (btnTimer_) {
        btnTimer_->invalidate();
        btnTimer_.reset();
    }
    UserDataManager::sharedUserDataManager()->setSendTime(0);
    showIdle();
}

void SMSCountdown::setRequesting(bool requesting)
{
    requesting_ = requesting;
    if (auto button = button_.lock())
        button->setEnabled(!requesting_ && !isWaiting());
}

SMSCountdown::Sent SMSCountdown::sendCode(const std::string& phoneNo, const std::string& reqType)
{
    Sent sent;
    sent.status = UserRequest::userSendSMSWithPhoneNoReqTypeSNStype(phoneNo, reqType, 0);
    // Copied on the worker right after the failure, so codeSent need not read the shared manager
    // later.
    if (sent.status < 0)
        sent.error = UserDataManager::sharedUserDataManager()->getErrMsg();
    return sent;
}

void SMSCountdown::codeSent(const Sent& sent)
{
    // Must come before start(): it enables the button when no wait runs, and start() then disables
    // it again. After a failure the button is left ready for another try.
    setRequesting(false);
    const bool failed = sent.status < 0;
    ui::AlertView::create(failed ? "错误" : "正确", failed ? sent.error : "发送成功！请注意查收!", {},
                          std::string("确定"))
        ->show();
    if (!failed)
        start();
}

bool SMSCountdown::isWaiting() const
{
    return btnTimer_ && btnTimer_->isValid();
}

void SMSCountdown::resume()
{
    if (btnTimer_)
        btnTimer_->resumeNow();
}

void SMSCountdown::pause()
{
    if (btnTimer_)
        btnTimer_->pause();
}

void SMSCountdown::runbtnEvent()
{
    // Once another countdown has set sendTime to 0, elapsed is the whole time since 1970, so this
    // one ends at its next tick too. Otherwise 59 seconds gone shows "1秒" and 60 resets.
    const std::int64_t elapsed = now() - UserDataManager::sharedUserDataManager()->sendTime();
    if (elapsed < kSeconds) {
        if (auto button = button_.lock()) {
            const std::string title = std::to_string(secondsLeft()) + "秒";
            for (auto state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected,
                               ui::ControlState::Disabled})
                button->setTitle(title, state);
        }
        return;
    }
    reset();
}

void SMSCountdown::startTicking()
{
    if (btnTimer_)
        btnTimer_->invalidate();
    // This object owns the timer and the timer keeps the block, so a strong reference here would
    // keep the countdown alive and its destructor from running. It needs a shared_ptr owner, as
    // create() provides.
    std::weak_ptr<SMSCountdown> weakSelf = weak_from_this();
    btnTimer_ = fnd::Timer::scheduled(1, true, [weakSelf](fnd::Timer& timer) {
        if (auto countdown = weakSelf.lock())
            countdown->runbtnEvent();
        else
            timer.invalidate();
    });
}

void SMSCountdown::showWaiting(int seconds)
{
    auto button = button_.lock();
    if (!button)
        return;
    setBackground(*button, "btn_blue_grayoff");
    const std::string title = std::to_string(seconds) + "秒";
    for (auto state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected,
                       ui::ControlState::Disabled})
        button->setTitle(title, state);
    button->setTitleColor(gfx::Color::gray());
    button->setTitleColor(gfx::Color::gray(), ui::ControlState::Disabled);
    button->setEnabled(false);
}

void SMSCountdown::showIdle()
{
    auto button = button_.lock();
    if (!button)
        return;
    setBackground(*button, "btn_blue_emptyon");
    for (auto state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected,
                       ui::ControlState::Disabled})
        button->setTitle(std::string(kIdleTitle), state);
    button->setTitleColor(kIdleColor);
    // A request still out keeps the button disabled even when the wait ends.
    button->setEnabled(!requesting_);
}

void SMSCountdown::tellMissingNumber(std::string_view text)
{
    ui::AlertView::create("提示", std::string(text), {}, std::string("确定"))->show();
}
