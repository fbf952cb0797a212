#pragma once

#include "core/BaseViewController.h"

#include <array>
#include <memory>
#include <string>

// Jobs near the last known position, under a bar of five filters.
class AroundJobViewController : public BaseViewController {
public:
    static constexpr int kFilterButtonTagBase = 100;

    static std::shared_ptr<AroundJobViewController> create();

    // "<longitude>,<latitude>", sent with the nearby search.
    const std::string& geoCoord() const { return geoCoord_; }
    void setGeoCoord(std::string coordinate) { geoCoord_ = std::move(coordinate); }
    // True titles the third filter "兼职"; nothing else reads it.
    bool isPartTime() const { return isPartTime_; }
    void setIsPartTime(bool partTime) { isPartTime_ = partTime; }
    // The five filter texts as the bar shows them when the view loads.
    std::array<std::string, 5> searchTitleList() const;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string geoCoord_;
    bool isPartTime_ = false;
};
