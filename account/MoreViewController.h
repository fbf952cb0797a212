#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The settings of the signed-in user.
class MoreViewController : public BaseViewController {
public:
    static std::shared_ptr<MoreViewController> initWithUserId(std::string userId);
    const std::string& userId() const { return userId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string userId_;
};
