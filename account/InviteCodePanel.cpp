/*
 * Slides a panel over the application's first window, takes an invitation code and asks the
 * service to activate it. A submit starts one request, and activation_ marks it as in flight until
 * requestFinished or requestFailed clears it. A result of "1" raises an alert whose button slides
 * the panel out and then runs onActivated; cancelling slides it out and runs onCancel. inviteView_
 * and inviteField_ are set by show and emptied by slideOut. The object must be owned by a
 * shared_ptr, because it passes weak and shared references to itself as target and delegate.
 */
#include "account/InviteCodePanel.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"

namespace {

std::shared_ptr<ui::Label> panelLabel(const gfx::Rect& frame, std::string text, gfx::Font font,
                                      gfx::TextAlignment alignment)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(std::move(font));
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::Button> panelButton(const gfx::Rect& frame, std::string title, std::string_view picture)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(std::move(title));
    button->setTitleColor(gfx::Color::white());
    // If the picture can't be loaded, the button still works, with its white title and no
    // background.
    if (auto image = Common::fileLoadPNGWithName(picture))
        button->setBackgroundImage(*image);
    return button;
}

double inviteCodePanelScreenHeight()
{
    return ui::Screen::main().bounds().height();
}

// With the default empty delegate the alert's button reports to nobody, so the panel stays as it
// is.
void inviteCodePanelAlert(std::string title, std::string message, std::weak_ptr<ui::AlertViewDelegate> delegate = {})
{
    ui::AlertView::create(std::move(title), std::move(message), std::move(delegate), std::string("确定"))->show();
}

} // namespace

std::shared_ptr<InviteCodePanel> InviteCodePanel::create()
{
    return std::make_shared<InviteCodePanel>();
}

void InviteCodePanel::show()
{
    const auto windows = ui::Application::shared().windows();
    if (windows.empty())
        return;
    std::weak_ptr<InviteCodePanel> weakSelf = weak_from_this();
    const double height = inviteCodePanelScreenHeight();
    // The view starts one screen height down, just out of sight: on a screen 568 points high it is
    // placed at y = 568 and later animated to y = 0.
    inviteView_ = ui::View::create({0, height, 320, height});
    inviteView_->setBackgroundColor(gfx::Color::black());
    inviteView_->setAlpha(0.9);
    inviteView_->addSubview(panelLabel({0, 100, 320, 30}, "激活邀请码", gfx::Font::helveticaBold(26),
                                       gfx::TextAlignment::Center));
    auto line = ui::View::create({20, 140, 280, 1});
    line->setBackgroundColor(gfx::Color::white());
    inviteView_->addSubview(line);
    inviteView_->addSubview(panelLabel({20, 170, 280, 30}, "请输入好友给您的邀请码", gfx::Font::helveticaBold(17),
                                       gfx::TextAlignment::Left));
    inviteField_ = ui::TextField::create({20, 205, 280, 38});
    inviteField_->setBackgroundColor(gfx::Color::white());
    inviteField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    inviteField_->setPlaceholder("请输入邀请码");
    inviteField_->setReturnKeyType(ui::ReturnKeyType::Done);
    inviteField_->setDelegate(weakSelf);
    inviteView_->addSubview(inviteField_);
    // Turns a member function into a button handler. The handler holds the panel weakly, since
    // panel, view, button and handler would otherwise own each other in a circle; a tap after the
    // panel is gone does nothing.
    auto act = [weakSelf](void (InviteCodePanel::*method)()) {
        return [weakSelf, method](ui::Control&) {
            if (auto panel = weakSelf.lock())
                ((*panel).*method)();
        };
    };
    auto submit = panelButton({20, 260, 280, 35}, "提交", "btn_red");
    submit->addTarget(weakSelf, act(&InviteCodePanel::submitBtnClick), ui::ControlEvent::TouchUpInside);
    inviteView_->addSubview(submit);
    auto cancel = panelButton({20, 310, 280, 35}, "无邀请，返回", "btn_green");
    cancel->addTarget(weakSelf, act(&InviteCodePanel::cancelBtnClick), ui::ControlEvent::TouchUpInside);
    inviteView_->addSubview(cancel);
    windows.front()->addSubview(inviteView_);

    auto panel = inviteView_;
    // The blocks use their own pointer to the view, not the member, which slideOut may have
    // emptied by then. The completion stores "2" whether or not the animation ran to its end.
    ui::View::animate(kSlideSeconds, [panel] { panel->setFrame({0, 0, 320, panel->frame().height()}); },
                      [](bool) { Common::setStringToUserDefaultsWithKey("2", UserRequest::kFirstLoginKey); });
}

void InviteCodePanel::endEditing()
{
    if (inviteField_)
        inviteField_->endEditing(true);
}

void InviteCodePanel::slideOut()
{
    // Emptying both members first makes a second call return early and makes submitBtnClick ignore
    // late taps. The completion block keeps the view alive until it leaves the window.
    auto panel = std::move(inviteView_);
    inviteField_.reset();
    if (!panel)
        return;
    ui::View::animate(kSlideSeconds, [panel] { panel->setFrame({0, inviteCodePanelScreenHeight(), 320, panel->frame().height()}); },
                      [panel](bool) { panel->removeFromSuperview(); });
}

void InviteCodePanel::submitBtnClick()
{
    // A second tap while a request is in flight is dropped, so activation_ is not overwritten.
    if (!inviteField_ || activation_)
        return;
    inviteField_->endEditing(true);
    if (inviteField_->text().empty()) {
        inviteCodePanelAlert("提示", "邀请码不能为空");
        return;
    }
    checkInviteCode();
}

void InviteCodePanel::cancelBtnClick()
{
    slideOut();
    if (onCancel)
        onCancel();
}

void InviteCodePanel::checkInviteCode()
{
    const fnd::Value parameters = {
        {"userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("")},
        {"inviteCode", inviteField_ ? inviteField_->text() : std::string()},
    };
    constexpr const char* method = "/inviteCode/activateInviteCode";
    const auto parameter = Common::desEncryptionParma(parameters);
    // activation_ is set before the start because both callbacks compare the incoming request with
    // it.
    activation_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(shared_from_this()), parameter, 0, method);
    activationBody_ = RequestEnvelope::body(method, parameter);
    activation_->startAsynchronous();
}

void InviteCodePanel::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != activation_)
        return;
    // Cleared before the reply is judged, so the user can submit again whatever the outcome.
    activation_.reset();
    // Traffic is recorded ahead of the outcome checks, so error replies count too.
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(activationBody_), request->responseData().size());
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), RequestEnvelope::sentMethod(*request));
    if (reply.outcome == JudgedReply::Outcome::Failed)
        return;
    if (reply.outcome == JudgedReply::Outcome::ServiceError) {
        inviteCodePanelAlert("提示", reply.description);
        return;
    }
    const fnd::Value* result = fnd::member(reply.data, "result");
    if (result && fnd::stringValue(*result) == "1")
        inviteCodePanelAlert("提示", "激活成功！", std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
}

void InviteCodePanel::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != activation_)
        return;
    activation_.reset();
    inviteCodePanelAlert("提示", "请检查网络连接！");
}

// Reached from the success alert, the one given this panel as delegate, so the button index
// doesn't matter.
void InviteCodePanel::alertViewClickedButtonAtIndex(ui::AlertView&, int)
{
    slideOut();
    if (onActivated)
        onActivated();
}

bool InviteCodePanel::textFieldShouldReturn(ui::TextField& field)
{
    field.endEditing(true);
    return true;
}
