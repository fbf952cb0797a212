/*
 * Shows a sliding panel of share channels and passes the chosen channel with its text to the
 * delegate. viewDidLoad() builds the buttons and a dark mask, showInView() slides the panel up and
 * then reveals the mask, and hide() undoes both. A tap on a channel hides the panel first and then
 * requests the text, so the panel object has to outlive its view until the reply comes. isShow_
 * and hiding_ keep the slides and taps from overlapping.
 */
#include "assessment/ExamResultShareViewController.h"

#include "assessment/ExamReply.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

std::shared_ptr<ExamResultShareViewController> ExamResultShareViewController::initUserId(std::string userId,
                                                                                        int examType)
{
    auto panel = std::make_shared<ExamResultShareViewController>();
    panel->userId_ = std::move(userId);
    panel->examType_ = examType;
    return panel;
}

ExamResultShareViewController::~ExamResultShareViewController()
{
    // The mask is a subview of the window, not of the panel's view, so it would stay on screen
    // after the panel is gone.
    if (maskView_)
        maskView_->removeFromSuperview();
}

void ExamResultShareViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto screen = ui::Screen::main().bounds();
    // Starts just below the screen edge; showInView() places it again to fit its host.
    view()->setFrame({ 0, screen.height(), screen.width(), kPanelHeight });
    view()->setBackgroundColor(gfx::Color::white());
    // A button's tag less kTargetTagBase is an index into this list, so the list and the buttons
    // must keep the same order.
    shareList_.clear();
    for (int i = 0; i < svc::kShareChannelCount; ++i)
        shareList_.push_back(static_cast<svc::ShareChannel>(i));

    std::weak_ptr<ExamResultShareViewController> weakSelf
        = std::static_pointer_cast<ExamResultShareViewController>(sharedBase());
    double lastBottom = 0;
    for (int i = 0; i < svc::kShareChannelCount; ++i) {
        const double column = i % 4;
        // The division is done on integers before the cast, giving a whole row. For i = 5, column
        // 1 and row 1 put the icon at (100, 100) and its title at (90, 144).
        const double row = static_cast<double>(i / 4);
        auto button = ui::Button::create(ui::ButtonType::Custom, { column * 80 + 20, row * 80 + 20, 40, 40 });
        button->setBackgroundImage(svc::SocialShare::icon(shareList_[static_cast<std::size_t>(i)]));
        button->setTag(kTargetTagBase + i);
        // The title under the icon takes the tap too.
        button->setTouchAreaMargins(gfx::EdgeInsets { 0, 10, 24, 10 });
        button->addTarget(weakSelf, [weakSelf](ui::Control& control) {
            if (auto panel = weakSelf.lock())
                panel->shareItemDidClicked(static_cast<ui::Button&>(control));
        }, ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
        // After the loop this holds the bottom of the last row, from which the cancel button is
        // placed.
        lastBottom = button->frame().maxY();

        auto title = ui::Label::create({ column * 80 + 10, lastBottom + 4, 60, 20 });
        title->setText(svc::SocialShare::channelTitle(shareList_[static_cast<std::size_t>(i)]));
        title->setTextColor(gfx::Color::black());
        title->setTextAlignment(gfx::TextAlignment::Center);
        title->setFont(gfx::Font::helvetica(14));
        view()->addSubview(title);
    }

    auto cancel = ui::Button::create(ui::ButtonType::Custom, { 15, lastBottom + 40, 290, 40 });
    cancel->setBackgroundImage(Common::packagePicture("btn_whitebg"));
    cancel->setBackgroundImage(Common::packagePicture("btn_whitebgon"), ui::ControlState::Highlighted);
    cancel->setTitle(std::string("取消"));
    cancel->setTitleColor(gfx::Color::fromRgb255(85, 85, 85));
    cancel->titleLabel()->setFont(gfx::Font::helvetica(16));
    cancel->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto panel = weakSelf.lock())
            panel->hide();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(cancel);

    // Covers only the area above the panel, so the buttons stay bright and can be tapped.
    maskView_ = ui::View::create({ 0, 0, screen.width(), screen.height() - kPanelHeight });
    maskView_->setBackgroundColor(gfx::Color::fromRgb255(40, 40, 40));
    maskView_->setAlpha(0.6);
    // Stays hidden until the slide-in has ended.
    maskView_->setHidden(true);
    maskView_->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto panel = weakSelf.lock())
            panel->hide();
    }));
    // Placed in the window so that it can also cover bars outside the host view. Without a window
    // the mask has no superview, and showInView() then leaves it hidden.
    if (auto window = ui::Application::shared().firstWindow())
        window->addSubview(maskView_);
}

void ExamResultShareViewController::showInView(const std::shared_ptr<ui::View>& host)
{
    auto panel = view();
    // The start position comes from the host's height, so the panel rises from the host's lower
    // edge even if the host is shorter than the screen.
    const double bottom = host->bounds().height();
    panel->setFrame({ 0, bottom, panel->frame().width(), kPanelHeight });
    host->addSubview(panel);
    std::weak_ptr<ExamResultShareViewController> weakSelf
        = std::static_pointer_cast<ExamResultShareViewController>(sharedBase());
    ui::View::animate(
        kSlideSeconds, [panel, bottom] { panel->setFrame({ 0, bottom - kPanelHeight, panel->frame().width(), kPanelHeight }); },
        [weakSelf](bool) {
            auto live = weakSelf.lock();
            // hide() may have run during the slide-in. It has then taken the mask down already,
            // and showing it now would be wrong.
            if (!live || live->hiding_ || !live->maskView_ || !live->maskView_->superview())
                return;
            live->maskView_->setHidden(false);
            // Views added to the window since viewDidLoad() would otherwise lie above the mask.
            if (auto window = live->maskView_->superview())
                window->bringSubviewToFront(live->maskView_.get());
        });
}

void ExamResultShareViewController::hide()
{
    // The cancel button, the mask and the report screen can all ask for this, and only the first
    // call acts. hiding_ is left set, so a panel serves one showing and the next share builds a
    // new one.
    if (hiding_)
        return;
    hiding_ = true;
    // Cleared at the start of the slide, not at its end, which lets the report screen open the
    // next panel at once.
    isShow_ = false;
    if (maskView_) {
        maskView_->setHidden(true);
        maskView_->removeFromSuperview();
    }
    auto panel = view();
    const double screenHeight = ui::Screen::main().bounds().height();
    // The closures hold the view itself, not the controller, so the slide finishes and the view is
    // removed even if the controller is released meanwhile.
    ui::View::animate(
        kSlideSeconds, [panel, screenHeight] { panel->setFrame({ 0, screenHeight, panel->frame().width(), kPanelHeight }); },
        [panel](bool) { panel->removeFromSuperview(); });
}

void ExamResultShareViewController::shareItemDidClicked(ui::Button& button)
{
    // Buttons can still be touched while the panel slides out; this stops a second request.
    if (hiding_)
        return;
    const int index = button.tag() - kTargetTagBase;
    if (index < 0 || index >= static_cast<int>(shareList_.size()))
        return;
    hide();
    getShareText(index);
}

void ExamResultShareViewController::getShareText(int index)
{
    const fnd::Value parameters { { "userId", userId_ }, { "type", std::to_string(examType_) } };
    std::weak_ptr<ExamResultShareViewController> weakSelf
        = std::static_pointer_cast<ExamResultShareViewController>(sharedBase());
    // Taken out before the request, so the reply needs only the channel and not the index. at()
    // would throw on a bad index, but shareItemDidClicked() has checked it.
    const auto channel = shareList_.at(static_cast<std::size_t>(index));
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod(parameters, kShareTextMethod),
        [weakSelf, channel](const fnd::Value& reply) {
            // The report screen keeps the panel after it is hidden, which is what lets the reply
            // get through. Once the screen is gone or has a newer panel, the reply is ignored.
            auto panel = weakSelf.lock();
            if (!panel)
                return;
            if (ExamReply::code(reply) != ExamReply::kSucceeded) {
                ui::AlertView::create("", ExamReply::description(reply), {}, std::string("确定"))->show();
                return;
            }
            const auto* content = ExamReply::content(reply);
            // Missing or null content is passed on as empty text, and the channel is still handed
            // to the delegate.
            panel->shareItemWithTypes(content && !content->is_null() ? fnd::stringValue(*content) : std::string(),
                                      { channel });
        },
        [weakSelf](const net::Error&) {
            if (weakSelf.lock())
                Common::alerViewTip(ExamReply::kNetworkText);
        });
}

void ExamResultShareViewController::shareItemWithTypes(const std::string& text,
                                                       const std::vector<svc::ShareChannel>& types)
{
    // The delegate is held weakly, so nothing is posted once the report screen no longer exists.
    if (auto delegate = delegate_.lock())
        delegate->shareTextWithTypes(text, types);
}
