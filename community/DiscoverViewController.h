#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The discover tab.
class DiscoverViewController : public BaseViewController {
public:
    static std::shared_ptr<DiscoverViewController> create();

    void viewDidLoad() override;
};
