#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The universities whose new career talks the service announces to the student.
class JobTypeCustomViewController : public BaseViewController {
public:
    static std::shared_ptr<JobTypeCustomViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
