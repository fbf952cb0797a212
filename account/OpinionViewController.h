#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The feedback form: ratings of the client and a free text for the service.
class OpinionViewController : public BaseViewController {
public:
    static std::shared_ptr<OpinionViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
