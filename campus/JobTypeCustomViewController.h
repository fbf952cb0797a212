#pragma once

#include "core/BaseViewController.h"

#include <memory>

// The universities whose new career talks the service announces to the student.
class JobTypeCustomViewController : public BaseViewController {
public:
    static std::shared_ptr<JobTypeCustomViewController> create();

    void viewDidLoad() override;
};
