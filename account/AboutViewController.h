#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

// "关于我们": the product's logos, name and description, its two web sites (settings
// "officialSite" and "wapSite", each opened outside the client) and the application's version.
// Makes no service call. Main thread only.
class AboutViewController : public ui::ViewController {
public:
    static constexpr const char* kOfficialSiteKey = "officialSite";
    static constexpr const char* kWapSiteKey = "wapSite";

    static std::shared_ptr<AboutViewController> create();

    void viewDidLoad() override;
    void initControls();
    void openWebSite();
    void openWepSite();
};
