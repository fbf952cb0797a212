#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// One article of a company or of the service.
class ArticleDetailViewController : public BaseViewController {
public:
    static std::shared_ptr<ArticleDetailViewController> create();

    const std::string& articleID() const { return articleID_; }
    void setArticleID(std::string articleID) { articleID_ = std::move(articleID); }
    // 1 hides the ways to the company.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string articleID_;
    int flag_ = 0;
};
