#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The daily high-pay job list.
class AdvancedJobsViewController : public BaseViewController {
public:
    static std::shared_ptr<AdvancedJobsViewController> create();

    void viewDidLoad() override;
};
