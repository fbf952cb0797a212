#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// Everything the signed-in user keeps as a favourite, of every kind.
class CollectMessageViewController : public BaseViewController {
public:
    static std::shared_ptr<CollectMessageViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
