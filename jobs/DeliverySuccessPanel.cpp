/*
 * Fills a MemberPopupView card for the two membership cases and leaves the display to that class;
 * the layer that show() returns is what the caller hands to remove().
 */
#include "jobs/DeliverySuccessPanel.h"

#include "platform/ui/View.h"
#include "views/MemberPopupView.h"

std::shared_ptr<ui::View> DeliverySuccessPanel::show(ui::View& screenView, bool gold, Actions actions)
{
    MemberPopupView::Card card;
    card.picture = gold ? "delivery_success_glod" : "delivery_success";
    card.height = gold ? 210 : 255;
    // A gold member's card keeps the default text fields, so it needs 45 points less height.
    if (!gold) {
        card.text = kUpgradeText;
        card.textLines = 3;
    }
    card.buttons = {
        { "查看投递跟踪", MemberPopupView::kGold, std::move(actions.track) },
        { "了解谁看过我", MemberPopupView::kGold, std::move(actions.whoSeeMe) },
        { "返回", MemberPopupView::kGrey, std::move(actions.back) },
    };
    return MemberPopupView::show(screenView, std::move(card), std::move(actions.dimTap));
}

void DeliverySuccessPanel::remove(ui::View& screenView, const std::shared_ptr<ui::View>& dimmingLayer)
{
    MemberPopupView::remove(screenView, dimmingLayer);
}
