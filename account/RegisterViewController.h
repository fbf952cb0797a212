#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The registration screen; opened from the QQ quick registration it binds the new account to
// the QQ open id.
class RegisterViewController : public BaseViewController {
public:
    static std::shared_ptr<RegisterViewController> create();

    int isQQLogin() const { return isQQLogin_; }
    void setIsQQLogin(int qqLogin) { isQQLogin_ = qqLogin; }
    const std::string& openID() const { return openID_; }
    void setOpenID(std::string openId) { openID_ = std::move(openId); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    int isQQLogin_ = 0;
    std::string openID_;
};
