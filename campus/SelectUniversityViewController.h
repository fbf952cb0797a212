#pragma once

#include "core/BaseViewController.h"

#include <memory>

// Picks the universities whose career talks the student wants to hear of.
class SelectUniversityViewController : public BaseViewController {
public:
    static std::shared_ptr<SelectUniversityViewController> create();

    // True when opened from outside the customisation screen: confirming goes on to it
    // instead of answering a delegate.
    bool isFromCustom() const { return isFromCustom_; }
    void setIsFromCustom(bool fromCustom) { isFromCustom_ = fromCustom; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    bool isFromCustom_ = false;
};
