#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The student's applications and their states.
class DeliverRecordViewController : public BaseViewController {
public:
    static std::shared_ptr<DeliverRecordViewController> create();

    // 1: the states show whatever the member's tier (opened from a gold member's success panel).
    long long isFreeCheck() const { return isFreeCheck_; }
    void setIsFreeCheck(long long isFreeCheck) { isFreeCheck_ = isFreeCheck; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    long long isFreeCheck_ = 0;
};
