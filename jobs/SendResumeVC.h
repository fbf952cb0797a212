#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <vector>

class SearchJob;

// Applying to several listed jobs at once. Openers hand it the jobs to apply to, in list order,
// before pushing it.
class SendResumeVC : public BaseViewController {
public:
    static std::shared_ptr<SendResumeVC> create();

    const std::vector<std::shared_ptr<SearchJob>>& jobList() const { return jobList_; }
    void setJobList(std::vector<std::shared_ptr<SearchJob>> jobs) { jobList_ = std::move(jobs); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::vector<std::shared_ptr<SearchJob>> jobList_;
};
