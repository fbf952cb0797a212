#pragma once

#include "core/BaseViewController.h"

#include <memory>

// News of the companies the signed-in student follows.
class EntDynamicViewController : public BaseViewController {
public:
    static std::shared_ptr<EntDynamicViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
