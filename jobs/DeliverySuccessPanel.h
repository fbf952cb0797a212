#pragma once

#include <functional>
#include <memory>

namespace ui {
class View;
}

// The panel after a successful application, on a dimming layer over the screen: a card
// (tag kCardTag) with a picture, for other than gold members an upgrade text, and the buttons
// "查看投递跟踪", "了解谁看过我" and "返回". Main thread only.
class DeliverySuccessPanel {
public:
    static constexpr int kCardTag = 111;
    static constexpr const char* kUpgradeText
        = "升级金领会员能让您永久免费使用“投递跟踪”和“谁看过我”,及时了解投递状态和哪家企业对您敢兴趣";

    struct Actions {
        std::function<void()> track;
        std::function<void()> whoSeeMe;
        std::function<void()> back;
        std::function<void()> dimTap;
    };

    // `gold`: the 210-point card with "delivery_success_glod"; otherwise the 255-point card with
    // "delivery_success" and the upgrade text. Answers the dimming layer.
    static std::shared_ptr<ui::View> show(ui::View& screenView, bool gold, Actions actions);
    // Removes the layer and the card; nothing for parts that are not there.
    static void remove(ui::View& screenView, const std::shared_ptr<ui::View>& dimmingLayer);
};
