#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The share panel; the key names the text the service gives for sharing.
class ShareViewController : public BaseViewController {
public:
    static std::shared_ptr<ShareViewController> create();

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string key_;
};
