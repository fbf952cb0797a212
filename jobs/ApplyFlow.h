#pragma once

#include "platform/ui/AlertViewDelegate.h"

#include <functional>
#include <memory>
#include <string>

class BaseViewController;
class ResumeChoice;
class ServiceCall;

namespace ui {
class Button;
class TextField;
class ViewController;
class View;
}

// Applying to one posting with one of the student's resumes, from a tap on the posting's apply
// button to the success panel: sign-in, a bound phone and club membership for club-activity
// postings, the resume steps (ResumeChoice), the club join panel and the apply call. Panels are
// added to the screen's own view. The apply button is disabled from the tap until the flow
// ends: success leaves it "已投递", every early end enables it again.
//
// Every blocking call runs on a worker under the screen's overlay; results are applied on the
// main thread, only while the screen exists and the flow was not cancelled. Main thread only.
class ApplyFlow : public ui::AlertViewDelegate, public std::enable_shared_from_this<ApplyFlow> {
public:
    static constexpr int kBindPhoneAlertTag = 102;
    static constexpr int kSuccessCardTag = 111;
    static constexpr int kJoinCardTag = 1000;
    static constexpr int kJoinTextTag = 1001;
    static constexpr int kIdCardFieldTag = 1002;
    static constexpr int kAgreementBoxTag = 1003;
    static constexpr int kAgreementLabelTag = 1004;
    static constexpr int kClubLinkTag = 1005;
    static constexpr const char* kClubPath = "/touch/zt/sxsxh/detail";
    static constexpr const char* kWrongIdCardText = "请输入正确的身份证号码！";

    // `screen` owns the flow, shows its overlay and panels and pushes its screens; held weakly.
    static std::shared_ptr<ApplyFlow> create(BaseViewController& screen);
    explicit ApplyFlow(BaseViewController& screen);
    ~ApplyFlow() override;

    void setJobId(std::string jobId) { jobId_ = std::move(jobId); }
    const std::string& jobId() const { return jobId_; }
    // A club-activity posting asks for a bound phone and club membership.
    void setClubActivity(bool club) { clubActivity_ = club; }
    // The screen's apply button, asked for anew at each change (screens rebuild their bars).
    std::function<std::shared_ptr<ui::Button>()> applyButton;
    // Replaces the success panel (the older detail's own message); called after "已投递".
    std::function<void()> onApplied;
    // Replaces the refusal alert; gets the text the alert would show.
    std::function<void(const std::string& text)> onRefused;

    bool isRunning() const { return running_; }
    const std::shared_ptr<ResumeChoice>& resumeChoice() const { return resumeChoice_; }

    // The apply button's action. Signed out: the sign-in screen, the screen as its delegate.
    void throwBtnEvent();
    // The screen left its navigation stack: nothing pending reaches it any more.
    void cancel();
    // The screen came on top again (after the complete-resume page the check runs again).
    void screenDidAppear();
    // Keeps the panels above views the screen rebuilt after them.
    void bringPanelsToFront();

    // The steps, in the order the flow reaches them.
    void applyJob();
    void applyJobSelectResume();
    void applyJobMethod();
    void initJoinQuorlView();
    void joinBtnClick();
    void openURLMethod();
    void resignTextField();
    void joinQuorlMethod();
    void removeJoinQuorlView();
    void cancelBtnClick();
    void resumeTrackBtnClick();
    void whoseemeBtnClick();
    // Not reached from any control: closes the success panel and pops the screen; opens the
    // membership description page.
    void popTolast();
    void checkDescribe();

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    // 18 characters: 17 digits, then a digit or "X"/"x", with the standard check digit.
    static bool isIdentityCardNumber(std::string_view text);
    // The alert text of a refused application.
    static std::string refusalText(const std::string& errorText);

    const std::shared_ptr<ui::View>& joinPanel() const { return bgView_; }
    const std::shared_ptr<ui::Button>& submitBtn() const { return submitBtn_; }
    const std::shared_ptr<ui::View>& successPanel() const { return checkbgview_; }

private:
    void begin();
    void finish(bool applied);
    void setButtonEnabled(bool enabled);
    void pushSignIn();
    void push(std::shared_ptr<ui::ViewController> screen);
    void showSuccessPanel(long long tier);
    void askTierThen(const char* kind, std::function<void(bool gold)> then);
    template <typename Work, typename Apply>
    void run(const char* kind, Work work, Apply apply);

    std::weak_ptr<BaseViewController> screen_;
    std::unique_ptr<ServiceCall> calls_;
    std::shared_ptr<ResumeChoice> resumeChoice_;
    std::string jobId_;
    std::string resumeId_;
    bool clubActivity_ = false;
    bool running_ = false;
    bool joinRunning_ = false;
    bool tierRunning_ = false;
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::TextField> idCardField_;
    std::shared_ptr<ui::Button> submitBtn_;
    std::shared_ptr<ui::View> checkbgview_;
};
