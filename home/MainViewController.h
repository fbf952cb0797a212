#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The home tab's screen.
class MainViewController : public BaseViewController {
public:
    static std::shared_ptr<MainViewController> create();
    MainViewController();

    void viewDidLoad() override;
};
