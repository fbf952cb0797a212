#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

// One job fair, loaded by its id when the screen is shown.
class JobFairDetailViewController : public BaseViewController {
public:
    static std::shared_ptr<JobFairDetailViewController> create();

    void setRecruitId(std::string id) { recruitId_ = std::move(id); }
    const std::string& recruitId() const { return recruitId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string recruitId_;
};
