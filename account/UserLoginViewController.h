#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/WebViewDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class InviteCodePanel;

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class TabBarController;
class TextField;
class WebView;
} // namespace ui

// The one sign-in screen. Openers set themselves as its delegate and push it; after a sign-in
// it pops back to them. It signs in with a password or with QQ, offers the invitation-code
// panel at an account's first sign-in, and in bind mode binds a QQ account to an existing one.
// Every service exchange runs on a worker under the activity cover; its result reaches the
// screen on the main thread only while the screen exists. Main thread only.
class UserLoginViewController : public BaseViewController,
                                public ui::TextFieldDelegate,
                                public ui::WebViewDelegate {
public:
    static constexpr const char* kDidLoginNotification = "UserDidLoginNotification";
    static constexpr const char* kQQNickNameKey = "QQnickName";
    static constexpr int kAccountFieldTag = 100;
    static constexpr int kPasswordFieldTag = 101;
    static constexpr int kMeTabIndex = 3;

    static std::shared_ptr<UserLoginViewController> create();

    std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }
    // How the screen was opened: 0 by an ordinary opener, 1 by the "我" tab (no back button),
    // 2 in bind mode. Set back to 0 when the screen opens registration or password recovery.
    long long flag() const { return flag_; }
    void setFlag(long long flag) { flag_ = flag; }
    long long isTabLogin() const { return isTabLogin_; }
    void setIsTabLogin(long long tabLogin) { isTabLogin_ = tabLogin; }
    // 1: the login button binds `openID` to the account signed in with; no register or QQ button.
    long long isBindView() const { return isBindView_; }
    void setIsBindView(long long bindView) { isBindView_ = bindView; }
    const std::string& openID() const { return openID_; }
    void setOpenID(std::string openId) { openID_ = std::move(openId); }
    // The account name as taken at the last login tap.
    const std::optional<std::string>& userName() const { return userName_; }

    // Views; nothing until the view loads (the panel and the QQ page: while they exist).
    const std::shared_ptr<ui::TextField>& userField() const { return userField_; }
    const std::shared_ptr<ui::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    std::shared_ptr<ui::View> inviteView() const;
    std::shared_ptr<ui::TextField> inviteField() const;
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    const std::shared_ptr<ui::Button>& qqBtn() const { return qqBtn_; }

    // The login button: checks both fields, then signs in (or binds, in bind mode) on a worker.
    // Ignored while a sign-in runs.
    void loginEvent();
    // The end of a password sign-in: posts "UserDidLoginNotification" once, then pops back to
    // the opener.
    void gotoIndividualCenter();
    void forgetPDBtnEvent();
    void registerEvent();
    void disPlayPswBtnClick();

    // The invitation-code panel (InviteCodePanel): "无邀请，返回" returns to the root, an
    // activation leads to the invitation screen, or to the phone binding for an account
    // without a number type.
    void initInviteView();
    void submitBtnClick();
    void cancelBtnClick();

    // The QQ page over the form, and back.
    void qqLoginBtnClick();
    void qqBtnClick();
    // The QQ open platform's authorisation address, every query value percent-encoded.
    static std::string authorizeAddress();
    // The QQ page's answer: stores the nickname and asks the service about the open id on a
    // worker. Known: signs in with QQ, refreshes the "我" badge and pops. Unknown: stores the
    // placeholder record, hands the pair to the delegate's bind overlay and pops. Any other
    // answer leaves the page.
    void callbackOK(const std::string& openId, const std::string& nickName);
    void callbackError(const std::string& error);

    // The counter refresh: the four counter calls in order for `userId`; the sum of the unread
    // resume views and system messages, a failed count counting 0. Blocks; any thread.
    static long long refreshCounters(const std::string& userId);
    // The "我" tab's badge: the sum when it is 1 or more, else none.
    static void setMeBadge(const std::shared_ptr<ui::TabBarController>& tabs, long long sum);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightNavItemClicked() override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

private:
    // What a sign-in on a worker came to.
    struct SignIn {
        bool succeeded = false;
        std::string error;
        long long badge = 0;
    };
    static SignIn passwordSignIn(const std::string& userName, const std::string& password, bool withCounters);

    std::shared_ptr<UserLoginViewController> self();
    void logining(const std::string& password);
    void binding(const std::string& password);
    void bindinglogining(const std::string& password);
    // After a password or bind sign-in succeeded: the panel at a first sign-in, else `done`.
    void afterSignIn(const std::function<void(UserLoginViewController&)>& done);
    void inviteActivated();
    void endEditing();
    bool onReturnHost(const ui::WebView& webView) const;
    ServiceCall::Overlay cover();

    std::weak_ptr<BaseViewController> delegate_;
    long long flag_ = 0;
    long long isTabLogin_ = 0;
    long long isBindView_ = 0;
    std::string openID_;
    std::optional<std::string> userName_;

    std::shared_ptr<ui::TextField> userField_;
    std::shared_ptr<ui::TextField> passwordField_;
    std::shared_ptr<ui::Button> eyeBtn_;
    std::shared_ptr<ui::Button> registerBtn_;
    std::shared_ptr<ui::Button> qqBtn_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<InviteCodePanel> invitePanel_;
    std::shared_ptr<ui::WebView> web_;
    std::shared_ptr<ui::BarButtonItem> qqBackItem_;

    ServiceCall calls_;
};
