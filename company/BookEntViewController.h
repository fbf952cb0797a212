#pragma once

#include "core/BaseViewController.h"

#include <memory>

// "关注": the columns and companies a student may follow.
class BookEntViewController : public BaseViewController {
public:
    static std::shared_ptr<BookEntViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
