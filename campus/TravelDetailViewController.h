#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

// One part-time travel job, loaded by its id when the screen is shown.
class TravelDetailViewController : public BaseViewController {
public:
    static std::shared_ptr<TravelDetailViewController> create();

    void setTravelJobID(std::string id) { travelJobID_ = std::move(id); }
    const std::string& travelJobID() const { return travelJobID_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string travelJobID_;
};
