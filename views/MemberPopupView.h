#pragma once

#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

// The pop-up that offers gold membership to a user who wants to choose the universities whose
// career talks they hear of: a dimming layer over the whole screen and a white card with a
// picture, the explanation and the buttons "选择您所关心的学校" and "返回". Other panels of the
// same shape (a picture, an optional text and a column of buttons on a card at 20, 150) are
// shown through Card. Main thread only.
class MemberPopupView {
public:
    static constexpr int kCardTag = 111;
    static constexpr const char* kText = "定制您关心学校的最新宣讲会是金领会员特权，升级后可永久免费使用";
    static inline const gfx::Color kGold = gfx::Color::fromRgb255(233, 174, 32);
    static inline const gfx::Color kGrey = gfx::Color::fromRgb255(85, 85, 85);

    struct CardButton {
        std::string title;
        gfx::Color colour;
        std::function<void()> action;
    };
    struct Card {
        std::string picture; // a package picture, 280 × 80 at the top
        std::string text;    // under the picture; none when empty
        int textLines = 2;
        double height = 215;
        std::vector<CardButton> buttons; // 34 points each, separated by thin lines
    };

    // Adds the dimming layer (a tap runs `onDimTap`) and the card (tag kCardTag) to
    // `screenView` and answers the layer.
    static std::shared_ptr<ui::View> show(ui::View& screenView, Card card, std::function<void()> onDimTap);

    // What the membership card offers: its package picture, explanation and first button.
    struct Offer {
        const char* picture;
        const char* text;
        const char* joinTitle;
    };
    // Choosing the universities whose career talks a user hears of.
    static constexpr Offer kCustomTalks{"custome", kText, "选择您所关心的学校"};
    // The companies that viewed the user's resume.
    static constexpr Offer kWhoSeeMe{"delivery_who_seen_me",
                                     "“谁看过我”让您随时了解哪家企业对您感兴趣，升级金领会员可永久查看“谁看过我”",
                                     "看看谁看过我"};
    // The states of the user's applications.
    static constexpr Offer kDeliveryTracking{"delivery_tracking", "简历投递跟踪是金领会员特权，升级后可永久查看投递跟踪",
                                             "查看投递跟踪"};

    // Adds the dimming layer and the card (tag kCardTag) to `screenView` and answers the layer.
    // `onJoin` runs for the first button; `onCancel` for "返回" and for a tap on the layer.
    // Removing is the opener's: the layer it got back and the view with tag kCardTag.
    static std::shared_ptr<ui::View> show(ui::View& screenView, std::function<void()> onJoin,
                                          std::function<void()> onCancel, const Offer& offer = kCustomTalks);
    // Removes both from `screenView`; nothing for parts that are not there.
    static void remove(ui::View& screenView, const std::shared_ptr<ui::View>& dimmingLayer);
};
