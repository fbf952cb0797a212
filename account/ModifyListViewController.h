#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The security list of the settings: the way to the password change.
class ModifyListViewController : public BaseViewController {
public:
    static std::shared_ptr<ModifyListViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
