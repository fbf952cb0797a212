#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The invitation screen of a signed-in user.
class InviteViewController : public BaseViewController {
public:
    static std::shared_ptr<InviteViewController> create();

    // Non-zero: the back button returns three screens down the stack (to the root when the
    // stack is shorter), past the sign-in that led here.
    int isInviteCode() const { return isInviteCode_; }
    void setIsInviteCode(int inviteCode) { isInviteCode_ = inviteCode; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void PopViewController() override;

private:
    int isInviteCode_ = 0;
};
