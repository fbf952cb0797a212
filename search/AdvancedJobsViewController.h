#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The daily high-pay job list.
class AdvancedJobsViewController : public BaseViewController {
public:
    static std::shared_ptr<AdvancedJobsViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
