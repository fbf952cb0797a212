#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The basic-profile editor of the signed-in user.
class EditViewController : public BaseViewController {
public:
    static std::shared_ptr<EditViewController> create();
    // 1: the screen carries the right item that saves the profile.
    long long rightBtnType() const { return rightBtnType_; }
    void setRightBtnType(long long type) { rightBtnType_ = type; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    long long rightBtnType_ = 0;
};
