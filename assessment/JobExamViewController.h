#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The assessment centre: the assessments and the user's reports.
class JobExamViewController : public BaseViewController {
public:
    static std::shared_ptr<JobExamViewController> create();

    // True: the centre opens on the user's reports.
    bool isDisplayResult() const { return isDisplayResult_; }
    void setIsDisplayResult(bool display) { isDisplayResult_ = display; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    bool isDisplayResult_ = false;
};
