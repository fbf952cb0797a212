#pragma once

#include "core/BaseViewController.h"

#include <memory>

// Recovers a forgotten password.
class ForgetViewController : public BaseViewController {
public:
    static std::shared_ptr<ForgetViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
