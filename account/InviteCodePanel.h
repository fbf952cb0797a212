#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

#include <functional>
#include <memory>

namespace ui {
class TextField;
class View;
} // namespace ui

// The invitation-code panel offered after an account's first sign-in, over the whole first
// window. It slides in over 0.5 s and then marks the offer as made ("userFirstInviteCode" "2").
// "提交" activates the code through the service ("/inviteCode/activateInviteCode", recorded as
// traffic); "激活成功！" confirmed, or "无邀请，返回", slide it out and hand over to the screen that
// showed it through onActivated or onCancel. Main thread only; the screen owns the panel.
class InviteCodePanel : public std::enable_shared_from_this<InviteCodePanel>,
                        public net::HttpRequestDelegate,
                        public ui::AlertViewDelegate,
                        public ui::TextFieldDelegate {
public:
    static constexpr double kSlideSeconds = 0.5;

    static std::shared_ptr<InviteCodePanel> create();

    // Builds the panel below the window's bottom and slides it in; nothing without a window.
    void show();
    bool isShown() const { return inviteView_ != nullptr; }
    // Nothing while the panel is not shown.
    const std::shared_ptr<ui::View>& inviteView() const { return inviteView_; }
    const std::shared_ptr<ui::TextField>& inviteField() const { return inviteField_; }
    // Ends editing of the code field.
    void endEditing();

    // Ignored while an activation runs.
    void submitBtnClick();
    void cancelBtnClick();
    void checkInviteCode();

    std::function<void()> onCancel;
    std::function<void()> onActivated;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void slideOut();

    std::shared_ptr<ui::View> inviteView_;
    std::shared_ptr<ui::TextField> inviteField_;
    // The activation request in flight and the body it carries, for its traffic record.
    std::shared_ptr<net::HttpRequest> activation_;
    fnd::Value activationBody_;
};
