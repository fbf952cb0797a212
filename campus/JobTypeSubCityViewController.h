#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "search/selectCityDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}

class ServiceCall;

// Follows the career talks of one region: the region (picked with the city picker) and the
// subscription, sent on a worker under the overlay. Main thread only.
class JobTypeSubCityViewController : public BaseViewController, public selectCityDelegate {
public:
    static constexpr const char* kWholeCountryName = "全国";
    static constexpr const char* kWholeCountryCode = "9000000000";

    static std::shared_ptr<JobTypeSubCityViewController> create();
    JobTypeSubCityViewController();
    ~JobTypeSubCityViewController() override;

    const std::string& careCityName() const { return careCityName_; }
    void setCareCityName(std::string name) { careCityName_ = std::move(name); }
    const std::string& cityCode() const { return cityCode_; }
    void setCityCode(std::string code) { cityCode_ = std::move(code); }
    const std::shared_ptr<ui::Button>& cityBtn() const { return cityBtn_; }
    const std::shared_ptr<ui::Button>& subBtn() const { return subBtn_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initCareBody();
    void SelectCity();
    void selectCityButtonEvent();
    void setSelectCityWithNar(const fnd::Value& city) override;
    void subBtnClick();
    // "确定" of "订阅成功！" returns to the list.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    std::string careCityName_;
    std::string cityCode_;
    std::shared_ptr<ui::Button> cityBtn_;
    std::shared_ptr<ui::Button> subBtn_;
    std::unique_ptr<ServiceCall> calls_;
};
