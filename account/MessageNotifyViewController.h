#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The list of the system messages addressed to the signed-in user.
class MessageNotifyViewController : public BaseViewController {
public:
    static std::shared_ptr<MessageNotifyViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
