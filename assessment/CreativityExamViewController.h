#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

// The report of the creativity assessment of one user.
class CreativityExamViewController : public BaseViewController {
public:
    static std::shared_ptr<CreativityExamViewController> initWithUserId(std::string userId);

    const std::string& reportUserId() const { return userId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string userId_;
};
