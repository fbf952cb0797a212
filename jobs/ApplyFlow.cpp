/*
 * Carries a job application from the button tap to the success panel. throwBtnEvent() starts it,
 * applyJob() checks the user and, for a club activity, the phone, and the resume choice then leads
 * to applyJobSelectResume(), which for a club activity checks membership before applyJobMethod()
 * sends the application. Service calls go through run(), whose replies reach the flow only while
 * it still exists. running_ and the apply button move together: begin() takes both and finish()
 * releases them, so a path that stops early has to reach finish(false) or the button stays
 * disabled.
 */
#include "jobs/ApplyFlow.h"

#include "account/BindingViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "account/WhoSeeMeVC.h"
#include "core/AppConfig.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/DeliverySuccessPanel.h"
#include "jobs/ResumeChoice.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"
#include "web/ShareWebViewController.h"

namespace {

// refusalText() compares the service's error with this text byte for byte, so it must stay exactly
// as the service sends it.
constexpr const char* kWebsiteResumeText = "请到Corvana网站完善你的简历后再申请！";
constexpr const char* kCompleteResumeText = "请完善你的简历后再申请！";
constexpr long long kApplyFlowGoldTier = 2;
const gfx::Color kDisabledGrey = gfx::Color::fromRgb255(153, 153, 153);

UserDataManager& applyFlowSession() { return *UserDataManager::sharedUserDataManager(); }

void showTip(const std::string& message)
{
    ui::AlertView::create("提示", message, {}, std::string("确定"))->show();
}

void applyFlowShowNetworkAlert() { Common::alerViewTip(RequestCall::kNetworkErrorText); }

std::optional<gfx::Image> applyFlowPicture(const char* name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

void addTap(ui::View& view, std::function<void()> action)
{
    view.setUserInteractionEnabled(true);
    auto tap = ui::TapGestureRecognizer::create();
    // A recognizer can report more than one state; acting on Ended alone runs the action once per
    // tap.
    tap->addAction([action = std::move(action)](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerState::Ended)
            action();
    });
    view.addGestureRecognizer(tap);
}

// What one piece of service work brings back. A negative code means failure, with the reason in
// text; tier is filled only after an accepted application.
struct ApplyOutcome {
    long long code = 0;
    std::string text;
    long long tier = 0;
};

} // namespace

std::shared_ptr<ApplyFlow> ApplyFlow::create(BaseViewController& screen)
{
    auto flow = std::make_shared<ApplyFlow>(screen);
    // The callbacks are wired here rather than in the constructor because a weak reference needs
    // an existing shared owner. A strong capture would close a cycle, as the flow owns
    // resumeChoice_ and that holds the callbacks.
    std::weak_ptr<ApplyFlow> weakFlow = flow;
    flow->resumeChoice_->onChosen = [weakFlow](const fnd::Value&, const std::string& resumeId) {
        if (auto self = weakFlow.lock()) {
            self->resumeId_ = resumeId;
            self->applyJobSelectResume();
        }
    };
    flow->resumeChoice_->onEnded = [weakFlow] {
        if (auto self = weakFlow.lock())
            self->finish(false);
    };
    // The resume choice can go on after it had ended and released the button, so the flow claims
    // the button again.
    flow->resumeChoice_->onResumed = [weakFlow] {
        if (auto self = weakFlow.lock())
            self->begin();
    };
    return flow;
}

ApplyFlow::ApplyFlow(BaseViewController& screen)
    : screen_(screen.sharedBase())
    , calls_(std::make_unique<ServiceCall>())
    , resumeChoice_(ResumeChoice::create(screen))
{
}

// Defined here, where ServiceCall is a complete type, which deleting it through a unique_ptr
// requires.
ApplyFlow::~ApplyFlow() = default;

// Starts work for the screen and hands its result to apply together with the flow. The work
// closures capture copies of the ids and texts they need, not the flow, so they don't depend on
// its lifetime. When the screen is already gone nothing starts and apply is not called.
template <typename Work, typename Apply>
void ApplyFlow::run(const char* kind, Work work, Apply apply)
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    std::weak_ptr<ApplyFlow> weakSelf = weak_from_this();
    calls_->start(
        *screen, kind, std::move(work),
        [weakSelf, apply = std::move(apply)](BaseViewController&, auto result) mutable {
            if (auto self = weakSelf.lock())
                apply(*self, std::move(result));
        },
        ServiceCall::Overlay::raisedHud());
}

// The flow's state and the button.

void ApplyFlow::begin()
{
    running_ = true;
    setButtonEnabled(false);
}

// After an accepted application the button stays disabled; only an unfinished flow gives it back
// for another try.
void ApplyFlow::finish(bool applied)
{
    running_ = false;
    if (!applied)
        setButtonEnabled(true);
}

void ApplyFlow::setButtonEnabled(bool enabled)
{
    // The button is asked for each time instead of being kept, so a screen may replace it or have
    // none at the moment.
    auto button = applyButton ? applyButton() : nullptr;
    if (!button)
        return;
    // A posting already applied to keeps its disabled "已投递".
    if (enabled && button->titleForState(ui::ControlState::Normal).value_or("") == "已投递")
        return;
    button->setEnabled(enabled);
}

// The join and tier flags are otherwise cleared only in the reply handlers, so cancelling without
// resetting them would make later taps on those buttons do nothing. The apply button's enabled
// state is left as it is.
void ApplyFlow::cancel()
{
    calls_->cancelAll();
    resumeChoice_->cancel();
    running_ = false;
    joinRunning_ = false;
    tierRunning_ = false;
}

void ApplyFlow::screenDidAppear()
{
    resumeChoice_->screenDidAppear();
}

void ApplyFlow::bringPanelsToFront()
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    auto& view = *screen->view();
    // Only a direct subview of the screen's view can be reordered there, so a panel part that is
    // absent or sits elsewhere is skipped.
    auto raise = [&view](const std::shared_ptr<ui::View>& shown) {
        if (shown && shown->superview().get() == &view)
            view.bringSubviewToFront(shown.get());
    };
    if (bgView_) {
        raise(bgView_);
        // The order matters: the dimming view comes up first, then the tagged parts in ascending
        // order with the card lowest, and last the submit button, which has no tag. Raising the
        // dimming view last would cover the whole panel. The loop also relies on the panel's tags
        // forming one unbroken range.
        for (int tag = kJoinCardTag; tag <= kClubLinkTag; ++tag)
            raise(view.viewWithTag(tag));
        raise(submitBtn_);
    }
    if (checkbgview_) {
        raise(checkbgview_);
        raise(view.viewWithTag(kSuccessCardTag));
    }
}

void ApplyFlow::push(std::shared_ptr<ui::ViewController> pushed)
{
    auto screen = screen_.lock();
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    pushed->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(pushed), true);
}

void ApplyFlow::pushSignIn()
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(screen);
    push(signIn);
}

// Start and the first checks.

void ApplyFlow::throwBtnEvent()
{
    // A second tap during a running flow is dropped here, even if the button still delivers it.
    if (running_)
        return;
    if (!applyFlowSession().isLogin()) {
        pushSignIn();
        return;
    }
    begin();
    applyJob();
}

void ApplyFlow::applyJob()
{
    const auto userId = applyFlowSession().getUserId();
    // The session can count as signed in and still have no user id. begin() has already run by
    // then, so finish(false) is needed to release the button.
    if (!userId || userId->empty()) {
        pushSignIn();
        finish(false);
        return;
    }
    // Only club activities need a bound phone; other postings go straight to the resume choice,
    // which comes back through onChosen or onEnded.
    if (!clubActivity_) {
        resumeChoice_->start();
        return;
    }
    run("phone", [id = *userId] { return UserRequest::checkIsPhoneUserOutcome(id); },
        [](ApplyFlow& self, std::optional<long long> phone) {
            // Three outcomes are kept apart: no value means the call failed, a negative number
            // means that no phone is bound, and zero or more lets the flow go on.
            if (!phone) {
                applyFlowShowNetworkAlert();
                self.finish(false);
                return;
            }
            if (*phone < 0) {
                auto alert = ui::AlertView::create("提示", "请先绑定手机号码！",
                                                   std::static_pointer_cast<ui::AlertViewDelegate>(self.shared_from_this()),
                                                   std::nullopt, { "绑定手机号", "取消" });
                alert->setTag(kBindPhoneAlertTag);
                alert->show();
                self.finish(false);
                return;
            }
            self.resumeChoice_->start();
        });
}

void ApplyFlow::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Index 0 is "绑定手机号"; "取消" needs no action. The flow was already finished when the alert
    // appeared, so after binding the user has to tap the apply button again.
    if (alertView.tag() != kBindPhoneAlertTag || buttonIndex != 0)
        return;
    auto binding = BindingViewController::create();
    binding->setFlag(1);
    push(binding);
}

// After a complete resume was chosen.

void ApplyFlow::applyJobSelectResume()
{
    if (!clubActivity_) {
        applyJobMethod();
        return;
    }
    const auto userId = applyFlowSession().getUserId().value_or("");
    run("club", [userId] { return JobRequest::checkIsJoinQuorlAnswer(userId); },
        [](ApplyFlow& self, std::optional<long long> member) {
            if (!member) {
                applyFlowShowNetworkAlert();
                self.finish(false);
                return;
            }
            // Only 1 counts as membership. The flow ends while the join panel is showing, and
            // joinQuorlMethod() takes it up again; resumeId_ keeps the chosen resume for that
            // moment.
            if (*member != 1) {
                self.initJoinQuorlView();
                self.finish(false);
                return;
            }
            self.applyJobMethod();
        });
}

void ApplyFlow::applyJobMethod()
{
    running_ = true;
    setButtonEnabled(false);
    const long long jobId = fnd::intValue(fnd::Value(jobId_));
    const auto userText = applyFlowSession().getUserId().value_or("");
    // The application call takes the user id as a number and the tier lookup takes it as text, so
    // both forms go into the work.
    const long long userId = fnd::intValue(fnd::Value(userText));
    run("apply",
        [jobId, userId, userText, resumeId = resumeId_] {
            ApplyOutcome outcome;
            outcome.code = JobRequest::applyJobFromUserAndResuID(jobId, userId, resumeId);
            // The session holds the error text apart from the returned code, so it is read in the
            // same work, right after the call it belongs to.
            if (outcome.code < 0)
                outcome.text = applyFlowSession().getErrMsg();
            else
                outcome.tier = applyFlowSession().getVipState(userText);
            return outcome;
        },
        [](ApplyFlow& self, ApplyOutcome outcome) {
            if (outcome.code < 0) {
                const auto text = refusalText(outcome.text);
                if (self.onRefused)
                    self.onRefused(text);
                else
                    showTip(text);
                self.finish(false);
                return;
            }
            if (auto button = self.applyButton ? self.applyButton() : nullptr) {
                // The title must be set before the join panel is removed below. finish(true)
                // clears running_, so removeJoinQuorlView() then tries to enable the button, and
                // only the title "已投递" makes setButtonEnabled() refuse.
                button->setTitle(std::string("已投递"));
                button->setEnabled(false);
            }
            self.finish(true);
            if (self.bgView_) {
                self.removeJoinQuorlView();
            }
            // A screen that sets onApplied takes over the confirmation completely, and the flow's
            // own success panel is not shown.
            if (self.onApplied)
                self.onApplied();
            else
                self.showSuccessPanel(outcome.tier);
        });
}

std::string ApplyFlow::refusalText(const std::string& errorText)
{
    // One known refusal is swapped for a shorter text, an empty error counts as a network failure,
    // and other texts pass unchanged.
    if (errorText == kWebsiteResumeText)
        return kCompleteResumeText;
    return errorText.empty() ? std::string(RequestCall::kNetworkErrorText) : errorText;
}

// The club join panel.

void ApplyFlow::initJoinQuorlView()
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    // A panel still showing goes first. Otherwise two sets of views would carry the same tags, and
    // a lookup by tag could find the old one.
    removeJoinQuorlView();
    auto& view = *screen->view();
    std::weak_ptr<ApplyFlow> weakSelf = weak_from_this();
    // Wraps a method in a closure that holds the flow weakly. The flow owns bgView_, whose tap
    // recognizer keeps such a closure, so a strong capture would keep both alive for good.
    auto action = [weakSelf](void (ApplyFlow::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock())
                ((*self).*method)();
        };
    };

    // The parts of the panel are siblings of this dimming view, not its children. A tap on the
    // card therefore doesn't count as a tap outside that closes the panel, but each part has to be
    // raised and removed on its own.
    bgView_ = ui::View::create(view.bounds());
    bgView_->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    addTap(*bgView_, action(&ApplyFlow::removeJoinQuorlView));
    view.addSubview(bgView_);

    auto card = ui::View::create({ 20, 84, 280, 280 });
    card->setBackgroundColor(gfx::Color::white());
    card->setCornerRadius(4);
    card->setTag(kJoinCardTag);
    addTap(*card, action(&ApplyFlow::resignTextField));
    view.addSubview(card);

    auto text = ui::Label::create({ 40, 109, 240, 40 });
    text->setText("参加活动的用户将免费开通Zestrel俱乐部会员服务");
    text->setFont(gfx::Font::helvetica(14));
    text->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    text->setNumberOfLines(2);
    text->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    text->setTag(kJoinTextTag);
    view.addSubview(text);

    idCardField_ = ui::TextField::create({ 40, 164, 240, 36 });
    idCardField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    idCardField_->setPlaceholder("请输入您的身份证号码");
    idCardField_->setFont(gfx::Font::helvetica(14));
    idCardField_->setTag(kIdCardFieldTag);
    view.addSubview(idCardField_);

    auto box = ui::Button::create(ui::ButtonType::Custom, { 40, 218, 20, 20 });
    box->setImage(applyFlowPicture("ico_input_agreeoff"), ui::ControlState::Normal);
    box->setImage(applyFlowPicture("ico_input_agreeon"), ui::ControlState::Selected);
    // Starts ticked, in step with the submit button, which is created enabled and in its active
    // colour.
    box->setSelected(true);
    box->setTag(kAgreementBoxTag);
    box->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->joinBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view.addSubview(box);

    auto agreement = ui::Label::create({ 66, 218, 200, 20 });
    agreement->setText("申请加入，立即享受特权");
    agreement->setFont(gfx::Font::helvetica(13));
    agreement->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    agreement->setTag(kAgreementLabelTag);
    view.addSubview(agreement);

    auto link = ui::Button::create(ui::ButtonType::Custom, { 40, 252, 240, 24 });
    link->setTitle(std::string("了解Zestrelclub，点击查看"));
    link->setTitleColor(gfx::Color::fromRgb255(68, 163, 161));
    link->titleLabel()->setFont(gfx::Font::helvetica(13));
    link->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    link->setTag(kClubLinkTag);
    link->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->openURLMethod();
    }, ui::ControlEvent::TouchUpInside);
    view.addSubview(link);

    // Kept as a member instead of being tagged, so the loops over the tag range don't reach it and
    // it is handled separately wherever the panel is raised or removed.
    submitBtn_ = ui::Button::create(ui::ButtonType::Custom, { 40, 300, 240, 40 });
    submitBtn_->setTitle(std::string("加入会员，并投递简历"));
    submitBtn_->setTitleColor(gfx::Color::white());
    submitBtn_->titleLabel()->setFont(gfx::Font::helvetica(16));
    submitBtn_->setBackgroundColor(Common::getBtnColor());
    submitBtn_->setCornerRadius(4);
    submitBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->joinQuorlMethod();
    }, ui::ControlEvent::TouchUpInside);
    view.addSubview(submitBtn_);
}

void ApplyFlow::joinBtnClick()
{
    auto screen = screen_.lock();
    auto box = screen ? std::dynamic_pointer_cast<ui::Button>(screen->view()->viewWithTag(kAgreementBoxTag)) : nullptr;
    if (!box || !submitBtn_)
        return;
    box->setSelected(!box->isSelected());
    // Ticking the box during a join call must not enable a second submission, so the button also
    // waits for joinRunning_; its colour follows the box alone.
    submitBtn_->setEnabled(box->isSelected() && !joinRunning_);
    submitBtn_->setBackgroundColor(box->isSelected() ? Common::getBtnColor() : kDisabledGrey);
}

void ApplyFlow::openURLMethod()
{
    auto page = ShareWebViewController::create();
    page->setUrl(AppConfig::webRoot() + kClubPath);
    push(page);
}

void ApplyFlow::resignTextField()
{
    if (idCardField_)
        idCardField_->resignFirstResponder();
}

void ApplyFlow::joinQuorlMethod()
{
    // The field exists only while the panel is up, so a missing field means that there is nothing
    // to submit.
    if (joinRunning_ || !idCardField_)
        return;
    const std::string idCard = idCardField_->text();
    // Tested before any flag or button changes, so after a wrong number the user can correct it
    // and submit again at once.
    if (!isIdentityCardNumber(idCard)) {
        showTip(kWrongIdCardText);
        return;
    }
    resignTextField();
    joinRunning_ = true;
    // The flow had finished when the panel opened, so it is claimed again here. This blocks a new
    // start from the apply button and, if the panel is closed during the call, keeps
    // removeJoinQuorlView() from enabling that button.
    running_ = true;
    setButtonEnabled(false);
    submitBtn_->setEnabled(false);
    const auto userId = applyFlowSession().getUserId().value_or("");
    run("join",
        [userId, idCard] {
            ApplyOutcome outcome;
            outcome.code = JobRequest::joinQuorlIDcard(userId, idCard);
            if (outcome.code < 0)
                outcome.text = applyFlowSession().getErrMsg();
            return outcome;
        },
        [](ApplyFlow& self, ApplyOutcome outcome) {
            self.joinRunning_ = false;
            if (outcome.code < 0) {
                // The panel may have been closed while the call ran, and then there is no submit
                // button left to enable.
                if (self.submitBtn_)
                    self.submitBtn_->setEnabled(true);
                self.finish(false);
                showTip(outcome.text.empty() ? std::string(RequestCall::kNetworkErrorText) : outcome.text);
                return;
            }
            // A successful join goes straight on to the application with the resume chosen
            // earlier; membership is not asked again.
            self.applyJobMethod();
        });
}

void ApplyFlow::removeJoinQuorlView()
{
    auto screen = screen_.lock();
    if (screen) {
        for (int tag = kJoinCardTag; tag <= kClubLinkTag; ++tag)
            while (auto view = screen->view()->viewWithTag(tag))
                view->removeFromSuperview();
    }
    // The number leaves the screen with its panel.
    if (idCardField_) {
        idCardField_->setText("");
        idCardField_->removeFromSuperview();
    }
    idCardField_.reset();
    if (submitBtn_)
        submitBtn_->removeFromSuperview();
    submitBtn_.reset();
    if (bgView_)
        bgView_->removeFromSuperview();
    bgView_.reset();
    // Closing the panel gives the apply button back only when no flow is running; during a join or
    // an application the reply decides instead.
    if (!running_)
        setButtonEnabled(true);
}

// Accepts 17 digits and a check character that fits their weighted sum modulo 11. Seventeen zeros
// give 0, so the last character must be "1". A single 1 in first place has weight 7 and needs "5";
// a single 1 in seventh place has weight 2 and needs "X", in either case. Only the form and the
// check character are tested, not the region or birth date within the number.
bool ApplyFlow::isIdentityCardNumber(std::string_view text)
{
    if (text.size() != 18)
        return false;
    static constexpr int kWeights[17] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    static constexpr char kCheck[11] = { '1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2' };
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        sum += (text[i] - '0') * kWeights[i];
    }
    const char last = text[17] == 'x' ? 'X' : text[17];
    return last == kCheck[sum % 11];
}

// The success panel.

void ApplyFlow::showSuccessPanel(long long tier)
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    // An earlier panel is taken down first; once checkbgview_ is overwritten, the flow would have
    // no reference left to remove it by.
    cancelBtnClick();
    std::weak_ptr<ApplyFlow> weakSelf = weak_from_this();
    auto action = [weakSelf](void (ApplyFlow::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock())
                ((*self).*method)();
        };
    };
    checkbgview_ = DeliverySuccessPanel::show(*screen->view(), tier == kApplyFlowGoldTier,
                                              { .track = action(&ApplyFlow::resumeTrackBtnClick),
                                                .whoSeeMe = action(&ApplyFlow::whoseemeBtnClick),
                                                .back = action(&ApplyFlow::cancelBtnClick),
                                                .dimTap = action(&ApplyFlow::cancelBtnClick) });
}

void ApplyFlow::cancelBtnClick()
{
    auto screen = screen_.lock();
    if (screen)
        DeliverySuccessPanel::remove(*screen->view(), checkbgview_);
    checkbgview_.reset();
}

// Asks the service for the tier at each tap, so an upgrade made while the success panel is open
// counts. Both buttons of the panel share tierRunning_, and a tap on either is ignored while a
// lookup is under way.
void ApplyFlow::askTierThen(const char* kind, std::function<void(bool gold)> then)
{
    if (tierRunning_)
        return;
    tierRunning_ = true;
    const auto userId = applyFlowSession().getUserId().value_or("");
    run(kind, [userId] { return applyFlowSession().getVipState(userId); },
        [then = std::move(then)](ApplyFlow& self, long long tier) {
            // Cleared before the continuation runs, so that the continuation itself could start
            // another lookup.
            self.tierRunning_ = false;
            then(tier == kApplyFlowGoldTier);
        });
}

void ApplyFlow::resumeTrackBtnClick()
{
    std::weak_ptr<ApplyFlow> weakSelf = weak_from_this();
    askTierThen("tier", [weakSelf](bool gold) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Without the gold tier the upgrade screen goes on top and the success panel stays, so it
        // is still there when the user comes back. With it, the panel is closed before the records
        // are pushed.
        if (!gold) {
            self->push(UpgradeViewController::create());
            return;
        }
        self->cancelBtnClick();
        auto records = DeliverRecordViewController::create();
        records->setIsFreeCheck(1);
        self->push(records);
    });
}

void ApplyFlow::whoseemeBtnClick()
{
    std::weak_ptr<ApplyFlow> weakSelf = weak_from_this();
    askTierThen("tier", [weakSelf](bool gold) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!gold) {
            self->push(UpgradeViewController::create());
            return;
        }
        // Closed first, so returning from the pushed screen shows the posting without the panel.
        self->cancelBtnClick();
        self->push(WhoSeeMeVC::create());
    });
}

void ApplyFlow::popTolast()
{
    // The panel is a subview of the screen being left, so it is removed before the pop starts.
    cancelBtnClick();
    auto screen = screen_.lock();
    if (auto navigation = screen ? screen->navigationController() : nullptr)
        navigation->popViewController(true);
}

void ApplyFlow::checkDescribe()
{
    auto page = ShareWebViewController::create();
    // The path brings its own leading slash, so a web root that ends in one would give a double
    // slash.
    page->setUrlWithFlagsOff(AppConfig::webRoot() + "/touch/zt/jlhy/upgrade?type=1");
    push(page);
}
