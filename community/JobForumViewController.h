#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The job lecture hall.
class JobForumViewController : public BaseViewController {
public:
    static std::shared_ptr<JobForumViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
