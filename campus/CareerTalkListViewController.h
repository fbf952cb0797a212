#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The student's own career talks (flag "0") or reminder records (any other flag).
class CareerTalkListViewController : public BaseViewController {
public:
    static std::shared_ptr<CareerTalkListViewController> create(std::string flag);
    static std::shared_ptr<CareerTalkListViewController> initWithFlag(std::string flag);
    explicit CareerTalkListViewController(std::string flag);

    const std::string& flag() const { return flag_; }
    bool isMyTalks() const { return flag_ == "0"; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string flag_;
};
