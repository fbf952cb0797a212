#pragma once

#include "core/BaseViewController.h"
#include "model/CareerTalk.h"

#include <memory>

// One career talk, named by the record's careerTalkId. Openers that know only the id and the
// name pass a record holding just those.
class CareerTalkDetailViewController : public BaseViewController {
public:
    static std::shared_ptr<CareerTalkDetailViewController> create(CareerTalk careerTalk);
    static std::shared_ptr<CareerTalkDetailViewController> initWithCaeerTalk(CareerTalk careerTalk);
    explicit CareerTalkDetailViewController(CareerTalk careerTalk);

    const CareerTalk& careerTalk() const { return careerTalk_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    CareerTalk careerTalk_;
};
