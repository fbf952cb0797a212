/*
 * Declares a read-only screen that builds its views on load and shows the navigation bar at each
 * appearance.
 */
#pragma once

#include "core/BaseViewController.h"

#include <memory>

namespace ui {
class TextView;
}

// The terms of service, read from the package's "serverTrem.plist".
class ServeTremViewController : public BaseViewController {
public:
    static std::shared_ptr<ServeTremViewController> create();

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Null until viewDidLoad creates it.
    std::shared_ptr<ui::TextView> textView_;
};
