#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

namespace ui {
class TextField;
}

// The one sign-in screen. Openers set themselves as its delegate and push it; after a sign-in
// it pops back to them, and a QQ account the service does not know yet is handed to the
// delegate's bind overlay.
class UserLoginViewController : public BaseViewController {
public:
    static constexpr const char* kDidLoginNotification = "UserDidLoginNotification";
    static constexpr int kAccountFieldTag = 100;
    static constexpr int kPasswordFieldTag = 101;

    static std::shared_ptr<UserLoginViewController> create();

    std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }
    // How the screen was opened: 0 by an ordinary opener, 1 by the "我" tab, 2 to bind QQ.
    // With 1 the screen has no back button.
    long long flag() const { return flag_; }
    void setFlag(long long flag) { flag_ = flag; }
    int isTabLogin() const { return isTabLogin_; }
    void setIsTabLogin(int tabLogin) { isTabLogin_ = tabLogin; }

    // The password sign-in of the two fields, on a worker thread; a refusal shows the
    // service's text. Nothing happens while either field is empty.
    void loginEvent();
    // The end of a password sign-in: posts "UserDidLoginNotification" with no object, then
    // pops back to the opener.
    void gotoIndividualCenter();
    // The QQ sign-in's answer. Asks the service whether the open id is registered, blocking
    // the main thread until it answers: a registered one signs in and pops back; an unknown
    // one stores the provisional record, hands the pair to the delegate and pops back; any
    // other answer leaves the screen as it is.
    void callbackOK(const std::string& openId, const std::string& nickName);

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void rightNavItemClicked() override;

private:
    void popToOpener();

    std::weak_ptr<BaseViewController> delegate_;
    long long flag_ = 0;
    int isTabLogin_ = 0;
    std::shared_ptr<ui::TextField> accountField_;
    std::shared_ptr<ui::TextField> passwordField_;
};
