#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The career talks: region, school and time filters over a paged list.
class CareerTalkViewController : public BaseViewController {
public:
    static std::shared_ptr<CareerTalkViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
