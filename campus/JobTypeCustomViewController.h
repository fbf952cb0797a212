#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The universities whose new career talks the service announces to the student.
class JobTypeCustomViewController : public BaseViewController {
public:
    static std::shared_ptr<JobTypeCustomViewController> create();

    // The customisation page's address (http or https only).
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    // Whether the student has customised already.
    bool isCustom() const { return isCustom_; }
    void setIsCustom(bool custom) { isCustom_ = custom; }
    // The customisation record's state: 1 when subscribed.
    int isSub() const { return isSub_; }
    void setIsSub(int sub) { isSub_ = sub; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string url_;
    bool isCustom_ = false;
    int isSub_ = 0;
};
