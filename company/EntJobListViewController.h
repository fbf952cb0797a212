#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// A company's list of one kind: 0 企业风采, 1 招聘职位, 2 企业攻略, 3 企业图集, 9 每日精彩.
// REQUIRES: the type is set before the view loads.
class EntJobListViewController : public BaseViewController {
public:
    static std::shared_ptr<EntJobListViewController> create();

    // Any kind outside the five is titled "每日精彩".
    static std::string titleForType(int type);

    int type() const { return type_; }
    void setType(int type) { type_ = type; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    int type_ = 0;
};
