#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The recommended jobs of one signed-in user.
class JobRecommendedViewController : public BaseViewController {
public:
    static std::shared_ptr<JobRecommendedViewController> create(std::string userId);
    static std::shared_ptr<JobRecommendedViewController> initUserId(std::string userId);
    explicit JobRecommendedViewController(std::string userId);

    const std::string& userId() const { return userId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string userId_;
};
