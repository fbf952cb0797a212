#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The service's activities.
class ActivityViewController : public BaseViewController {
public:
    static std::shared_ptr<ActivityViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
