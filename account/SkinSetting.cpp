/*
 * Posts one skin or cover choice and sorts the outcome into accepted, refused or failed. Both
 * handlers clear the pending flag first, then stop if the screen is gone, and otherwise hide the
 * overlay before anything else is shown or run.
 */
#include "account/SkinSetting.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"

namespace {

// Null when either the header or the key is missing, so callers need one check.
const fnd::Value* skinReplyHeaderMember(const fnd::Value& reply, std::string_view key)
{
    const auto* header = fnd::member(reply, "mobileRespHeader");
    return header ? fnd::member(*header, key) : nullptr;
}

} // namespace

SkinSetting::SkinSetting()
    : pending_(std::make_shared<bool>(false))
{
}

void SkinSetting::post(BaseViewController& screen, const std::string& userId, const std::string& type,
                       const std::string& mark, std::function<void(BaseViewController&)> onAccepted)
{
    *pending_ = true;
    screen.startLoadingAnimation();
    std::weak_ptr<BaseViewController> weakScreen = screen.sharedBase();
    // The handlers share the flag itself and not this object, so a late reply can still clear it
    // after the SkinSetting is destroyed.
    auto pending = pending_;
    const fnd::Value parameters{{"userId", userId}, {"type", type}, {"mark", mark}};
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod(parameters, kMethod),
        [weakScreen, pending, onAccepted = std::move(onAccepted)](const fnd::Value& reply) {
            *pending = false;
            auto live = weakScreen.lock();
            if (!live)
                return;
            live->HUD()->hide(true);
            // A reply without a code counts as refused; if the description is missing too, the
            // alert has an empty text.
            const auto* code = skinReplyHeaderMember(reply, "respCode");
            if (code && fnd::intValue(*code) == 2000) {
                onAccepted(*live);
                return;
            }
            const auto* text = skinReplyHeaderMember(reply, "respDesc");
            ui::AlertView::create("", text ? fnd::stringValue(*text) : std::string(), {}, std::string("确定"))->show();
        },
        [weakScreen, pending](const net::Error&) {
            *pending = false;
            auto live = weakScreen.lock();
            if (!live)
                return;
            live->HUD()->hide(true);
            Common::alerViewTip("请检查网络连接！");
        });
}
