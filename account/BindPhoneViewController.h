#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// Binds a QQ account the service does not know yet: register anew or sign in to an existing
// account. Leaving it by its back button drops the provisional "UserData" record.
class BindPhoneViewController : public BaseViewController {
public:
    static std::shared_ptr<BindPhoneViewController> create();

    const std::string& opendID() const { return opendID_; }
    void setOpendID(std::string openId) { opendID_ = std::move(openId); }
    const std::string& nickName() const { return nickName_; }
    void setNickName(std::string nickName) { nickName_ = std::move(nickName); }

    // "快速注册": registration bound to the open id.
    void quickBtnClick();
    // "立即绑定": the sign-in screen in bind mode, pushed without animation.
    void bindBtnClick();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void PopViewController() override;

private:
    std::string opendID_;
    std::string nickName_;
};
