#pragma once

#include <functional>
#include <memory>

namespace ui {
class View;
}

// The pop-up that offers gold membership to a user who wants to choose the universities whose
// career talks they hear of: a dimming layer over the whole screen and a white card with a
// picture, the explanation and the buttons "选择您所关心的学校" and "返回". Main thread only.
class MemberPopupView {
public:
    static constexpr int kCardTag = 111;
    static constexpr const char* kText = "定制您关心学校的最新宣讲会是金领会员特权，升级后可永久免费使用";

    // Adds the dimming layer and the card (tag kCardTag) to `screenView` and answers the layer.
    // `onJoin` runs for the first button; `onCancel` for "返回" and for a tap on the layer.
    // Removing is the opener's: the layer it got back and the view with tag kCardTag.
    static std::shared_ptr<ui::View> show(ui::View& screenView, std::function<void()> onJoin,
                                          std::function<void()> onCancel);
    // Removes both from `screenView`; nothing for parts that are not there.
    static void remove(ui::View& screenView, const std::shared_ptr<ui::View>& dimmingLayer);
};
