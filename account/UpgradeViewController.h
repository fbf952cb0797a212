#pragma once

#include "core/BaseViewController.h"

#include <memory>

namespace ui {
class WebView;
}

// The membership page of the service.
class UpgradeViewController : public BaseViewController {
public:
    static std::shared_ptr<UpgradeViewController> create();

    // Nothing until the view loads.
    const std::shared_ptr<ui::WebView>& web() const { return web_; }

    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web_;
};
