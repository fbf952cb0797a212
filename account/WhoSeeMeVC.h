#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The companies that looked at the student's resume.
class WhoSeeMeVC : public BaseViewController {
public:
    static std::shared_ptr<WhoSeeMeVC> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
