#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The cover-picture chooser of the personal centre.
class BackgroundImageViewController : public BaseViewController {
public:
    static std::shared_ptr<BackgroundImageViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
