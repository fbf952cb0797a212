#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/WebViewDelegate.h"
#include "views/QCheckBox.h"

#include <memory>
#include <string>

class InviteCodePanel;
class SMSCountdown;

namespace ui {
class ActivityIndicatorView;
class Button;
class TextField;
class WebView;
} // namespace ui

// The registration screen: a phone number, a password and an SMS code make an account of the
// chosen tier, which is then signed in. Opened from the QQ quick registration it also binds the
// new account to the QQ open id. Every service exchange runs on a worker under the activity
// cover; its result reaches the screen on the main thread only while the screen exists.
// On success it returns two screens down (the root when the stack is shallower), or offers the
// invitation-code panel at a first sign-in. Main thread only.
class RegisterViewController : public BaseViewController,
                               public ui::TextFieldDelegate,
                               public ui::WebViewDelegate,
                               public QCheckBoxDelegate {
public:
    static constexpr int kPhoneFieldTag = 100;
    static constexpr int kPasswordFieldTag = 101;
    static constexpr int kCodeFieldTag = 102;
    static constexpr const char* kPasswordRuleText = "密码由英文字母、数字、符号至少两种组成，最短6位，最长16位";
    static constexpr const char* kNetworkText = "请检查网络连接！";

    static std::shared_ptr<RegisterViewController> create();
    ~RegisterViewController() override;

    int isQQLogin() const { return isQQLogin_; }
    void setIsQQLogin(int qqLogin) { isQQLogin_ = qqLogin; }
    const std::string& openID() const { return openID_; }
    void setOpenID(std::string openId) { openID_ = std::move(openId); }

    // Views; nothing until the view loads (the introduction page: once asked for).
    const std::shared_ptr<ui::TextField>& userField() const { return userField_; }
    const std::shared_ptr<ui::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<ui::TextField>& codeField() const { return codeField_; }
    const std::shared_ptr<ui::Button>& aginBtn() const { return aginBtn_; }
    const std::shared_ptr<ui::Button>& submitBtn() const { return submitBtn_; }
    const std::shared_ptr<ui::Button>& whiteVIP() const { return whiteVIP_; }
    const std::shared_ptr<ui::Button>& goldenVIP() const { return goldenVIP_; }
    const std::shared_ptr<QCheckBox>& agreeCheck() const { return agreeCheck_; }
    bool isAgree() const { return isAgree_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    const std::shared_ptr<InviteCodePanel>& invitePanel() const { return invitePanel_; }

    // The code button: asks for an SMS code of kind "1" on a worker; the button takes no tap
    // while the request is out or the countdown runs.
    void getValidCodeEvent();
    // "完成注册": the checks, then the registration on a worker. Ignored while one runs.
    void rightNavItemClicked() override;
    void sendEvent();
    void whiteVIPBtnClick();
    void goldenVIPBtnClick();
    // "特权介绍 >": asks for the introduction page's address.
    void introductionClick();
    void BdhDtmIShZYWTJbd() override;
    // Closes the introduction page.
    void back();
    void serverBtnEvent();
    void viewClickEvent();
    // Two screens down, the root when the stack is shallower.
    void gotoIndividualCenter();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden; the countdown ticks.
    void viewWillAppear(bool animated) override;
    // The countdown pauses.
    void viewDidDisappear(bool animated) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void didSelectedCheckBoxChecked(QCheckBox& checkBox, bool checked) override;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    std::shared_ptr<RegisterViewController> self();
    ServiceCall::Overlay cover();
    // The first failing check's message; nothing when all pass.
    std::optional<std::string> failedCheck() const;
    void registered(long long result, const std::string& followError);
    void showIntroduction(const std::string& address);
    void endEditing();
    bool onWebHost(const ui::WebView& webView) const;

    int isQQLogin_ = 0;
    std::string openID_;
    bool isAgree_ = true;
    std::string url_;

    std::shared_ptr<ui::TextField> userField_;
    std::shared_ptr<ui::TextField> passwordField_;
    std::shared_ptr<ui::TextField> codeField_;
    std::shared_ptr<ui::Button> aginBtn_;
    std::shared_ptr<ui::Button> submitBtn_;
    std::shared_ptr<ui::Button> whiteVIP_;
    std::shared_ptr<ui::Button> goldenVIP_;
    std::shared_ptr<QCheckBox> agreeCheck_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::WebView> web_;
    std::shared_ptr<InviteCodePanel> invitePanel_;
    std::shared_ptr<SMSCountdown> countdown_;

    ServiceCall calls_;
    // The introduction request in flight and the body it carries, for its traffic record.
    std::shared_ptr<net::HttpRequest> introduction_;
    fnd::Value introductionBody_;
};
