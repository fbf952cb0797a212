#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

// The report of a stress assessment of one user.
class PressureExamResultViewController : public BaseViewController {
public:
    static std::shared_ptr<PressureExamResultViewController> initUserId(std::string userId, int examType);

    const std::string& reportUserId() const { return userId_; }
    int examType() const { return examType_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string userId_;
    int examType_ = 0;
};
