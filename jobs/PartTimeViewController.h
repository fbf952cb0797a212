#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The one job posting screen, opened with the posting's type and id.
class PartTimeViewController : public BaseViewController {
public:
    static std::shared_ptr<PartTimeViewController> create();

    // 1 full-time, 2 part-time, 3 internship; 0 until an opener sets it.
    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    const std::string& JobID() const { return jobID_; }
    void setJobID(std::string jobID) { jobID_ = std::move(jobID); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    int typeID_ = 0;
    std::string jobID_;
};
