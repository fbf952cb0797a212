#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The form on which a signed-in user publishes a career talk.
class CareerTalkPublishViewController : public BaseViewController {
public:
    static std::shared_ptr<CareerTalkPublishViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
