/*
 * Registers an account from a phone number, a password and a texted code, and also opens the
 * membership introduction in a web view. A press on the submit button goes through sendEvent and
 * failedCheck to a background call, whose result reaches registered, which leads on to the invite
 * code panel or out of the screen. Both the code request and the registration go through calls_
 * and share the spinner made by cover(). The introduction takes a separate path: introduction_
 * holds the one request in progress, the delegate methods match replies against it, and the page
 * is placed on the application's first window instead of in this screen's view.
 */
#include "account/RegisterViewController.h"

#include "account/AccountFormViews.h"
#include "account/InviteCodePanel.h"
#include "account/SMSCountdown.h"
#include "account/ServeTremViewController.h"
#include "account/UserLoginViewController.h"
#include "core/BaseContolUI.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/ImageExtras.h"
#include "core/UserDataManager.h"
#include "core/ViewFrame.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/InviteViewController.h"

namespace {

const gfx::Color kTeal = gfx::Color::fromRgb255(0, 195, 195);
// Has to match the address set in kFinishScript, because the web view's delegate compares the
// whole string.
constexpr const char* kBackCommand = "objc://back";
constexpr const char* kTermsTitle = "《Corvana-大学生就业信息服务平台服务条款》";
// Gives the page its way to close itself.
constexpr const char* kFinishScript =
    "var jobclient = { finish: function () { document.location = 'objc://back'; } };";
constexpr int kIntroductionTag = 1;

void registerAlert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, std::string placeholder, int tag)
{
    auto field = ui::TextField::create(frame);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(gfx::Color::white());
    field->setPlaceholder(std::move(placeholder));
    field->setFont(gfx::Font::helvetica(15));
    field->setTextAlignment(gfx::TextAlignment::Left);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setTag(tag);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

// A button that serves as a picture holder: with interaction off it does not take the taps meant
// for the field. If the picture is missing, the empty 30-point mark still keeps the text indented.
std::shared_ptr<ui::Button> leftMark(std::string_view picture)
{
    auto mark = ui::Button::create(ui::ButtonType::Custom, {0, 0, 30, 20});
    if (auto image = Common::fileLoadPNGWithName(picture))
        mark->setImage(*image);
    mark->setImageEdgeInsets({0, 10, 0, 0});
    mark->setUserInteractionEnabled(false);
    return mark;
}

// A hairline half a point high; white is given from 0 to 255, so 229 becomes about 0.9.
std::shared_ptr<ui::View> line(double x, double y, double width, double white)
{
    auto view = ui::View::create({x, y, width, 0.5});
    view->setBackgroundColor(gfx::Color::fromWhite(white / 255));
    return view;
}

// The selected state alone switches the picture, and it also serves as the stored choice:
// sendEvent reads the tier from it.
std::shared_ptr<ui::Button> tierButton(const gfx::Rect& frame)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    const gfx::Size size {frame.width(), frame.height()};
    if (auto image = Common::fileLoadPNGWithName("radio"))
        button->setImage(imageByScalingToSize(*image, size));
    if (auto image = Common::fileLoadPNGWithName("radio-on"))
        button->setImage(imageByScalingToSize(*image, size), ui::ControlState::Selected);
    return button;
}

std::shared_ptr<ui::Button> tierLabel(const gfx::Rect& frame, std::string title)
{
    auto label = ui::Button::create(ui::ButtonType::Custom, frame);
    label->setTitle(std::move(title));
    label->titleLabel()->setFont(gfx::Font::helvetica(16));
    label->setTitleColor(gfx::Color::fromWhite(1.0 / 3.0));
    return label;
}

} // namespace

std::shared_ptr<RegisterViewController> RegisterViewController::create()
{
    return std::make_shared<RegisterViewController>();
}

// The web view sits on a window, not in this screen's view, so it would stay visible after the
// screen is gone unless it is taken off here. Its delegate is cleared and the pending request
// cancelled, so that neither reports to a destroyed screen.
RegisterViewController::~RegisterViewController()
{
    if (introduction_)
        introduction_->cancel();
    if (web_) {
        web_->setDelegate({});
        web_->removeFromSuperview();
    }
}

std::shared_ptr<RegisterViewController> RegisterViewController::self()
{
    return std::static_pointer_cast<RegisterViewController>(sharedBase());
}

// The casts hold because this overlay is passed along only with this screen as the caller. The
// spinner is null until the end of viewDidLoad, hence the checks.
ServiceCall::Overlay RegisterViewController::cover()
{
    return ServiceCall::Overlay::custom(
        "cover",
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<RegisterViewController&>(screen).activityIndicator_)
                spinner->startAnimating();
        },
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<RegisterViewController&>(screen).activityIndicator_)
                spinner->stopAnimating();
        });
}

void RegisterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    std::weak_ptr<RegisterViewController> weakSelf = self();
    // Turns a member function without arguments into a control handler. The screen is held weakly,
    // since its own buttons keep the handler.
    auto on = [weakSelf](void (RegisterViewController::*method)()) {
        return [weakSelf, method](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };
    const auto screenBounds = ui::Screen::main().bounds();
    const double width = screenBounds.width();
    const double height = screenBounds.height();

    view()->setBackgroundColor(gfx::Color::fromWhite(248.0 / 255));
    AccountFormViews::onTap(*view(), weakSelf, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->viewClickEvent();
    });

    setTitle(std::string("注册"));
    initNavBar();
    setBackBtmTitle("返回");

    userField_ = makeField({10, 90, 300, 40}, "手机号码", kPhoneFieldTag);
    userField_->setKeyboardType(ui::KeyboardType::NumberPad);
    userField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    userField_->setLeftView(leftMark("手机号"));
    userField_->setDelegate(weakSelf);
    view()->addSubview(userField_);

    // The form is stacked from the top, each frame read from the one before, so the order of
    // creation matters: phone 90 to 130, password 140 to 184, code 194 to 234. Changing one height
    // shifts what follows.
    passwordField_ = makeField({10, bottom(*userField_) + 10, 300, 44}, "密码", kPasswordFieldTag);
    passwordField_->setLeftView(leftMark("密码"));
    passwordField_->setSecureTextEntry(true);
    passwordField_->setDelegate(weakSelf);
    view()->addSubview(passwordField_);

    codeField_ = makeField({10, bottom(*passwordField_) + 10, 300, 40}, "请输入收到的验证码", kCodeFieldTag);
    codeField_->setKeyboardType(ui::KeyboardType::NumberPad);
    codeField_->setLeftView(ui::View::create({0, 0, 30, 20}));
    codeField_->setDelegate(weakSelf);
    view()->addSubview(codeField_);

    view()->addSubview(line(0, top(*userField_), width, 229));
    view()->addSubview(line(0, bottom(*codeField_), width, 229));
    view()->addSubview(line(20, top(*passwordField_), 300, 246));
    view()->addSubview(line(20, top(*codeField_), 300, 246));

    // The frame is in the code field's coordinates: 220 + 80 = 300 puts the button flush with the
    // field's right edge. The leading :: reaches the free function, which the local variable
    // height hides.
    aginBtn_ = ui::Button::create(ui::ButtonType::Custom, {220, 0, 80, ::height(*codeField_)});
    aginBtn_->setTitle(std::string(SMSCountdown::kIdleTitle));
    aginBtn_->titleLabel()->setFont(gfx::Font::helvetica(15));
    aginBtn_->setTitleColor(kTeal);
    aginBtn_->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    aginBtn_->addTarget(weakSelf, on(&RegisterViewController::getValidCodeEvent), ui::ControlEvent::TouchUpInside);
    codeField_->addSubview(aginBtn_);
    // The countdown works on the button, so the button has to exist first.
    countdown_ = SMSCountdown::create(aginBtn_);

    const double codeBottom = bottom(*codeField_);
    submitBtn_ = ui::Button::create(ui::ButtonType::Custom, {10, codeBottom + 10, 300, 40});
    submitBtn_->setTitle(std::string("完成注册"));
    submitBtn_->setTitleColor(gfx::Color::white());
    submitBtn_->setBackgroundColor(kTeal);
    submitBtn_->setCornerRadius(4);
    submitBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(submitBtn_);

    // With the code field ending at 234, the round buttons start at 299 and their 30-point
    // captions at 294, which centres both on 309.
    whiteVIP_ = tierButton({10, codeBottom + 65, 20, 20});
    // One tier is selected from the start, and the two click handlers keep it at exactly one.
    whiteVIP_->setSelected(true);
    whiteVIP_->addTarget(weakSelf, on(&RegisterViewController::whiteVIPBtnClick), ui::ControlEvent::TouchUpInside);
    view()->addSubview(whiteVIP_);
    view()->addSubview(tierLabel({right(*whiteVIP_), codeBottom + 60, 80, 30}, "白领会员"));
    goldenVIP_ = tierButton({120, codeBottom + 65, 20, 20});
    goldenVIP_->addTarget(weakSelf, on(&RegisterViewController::goldenVIPBtnClick), ui::ControlEvent::TouchUpInside);
    view()->addSubview(goldenVIP_);
    auto goldLabel = tierLabel({right(*goldenVIP_), codeBottom + 60, 80, 30}, "金领会员");
    view()->addSubview(goldLabel);

    auto introduction = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        std::nullopt, std::nullopt, std::nullopt, std::string("特权介绍 >"), kTeal, view());
    // Level with the caption of the golden tier and 10 points short of the right edge: on a width
    // of 320 it spans 230 to 310.
    introduction->setFrame({width - 90, top(*goldLabel), 80, 30});
    introduction->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    introduction->titleLabel()->setFont(gfx::Font::systemFont(14));
    introduction->addTarget(weakSelf, on(&RegisterViewController::introductionClick), ui::ControlEvent::TouchUpInside);

    agreeCheck_ = QCheckBox::initWithDelegate(weakSelf);
    agreeCheck_->setFrame({21, height - 40, 80, 40});
    // This title is also how didSelectedCheckBoxChecked recognises the box, so a change here needs
    // the same change there.
    agreeCheck_->setTitle(std::string("同意"));
    for (auto state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected})
        agreeCheck_->setTitleColor(gfx::Color::black(), state);
    agreeCheck_->titleLabel()->setFont(gfx::Font::helvetica(12));
    if (auto image = Common::fileLoadPNGWithName("radio"))
        agreeCheck_->setImage(imageByScalingToSize(*image, {25, 25}));
    if (auto image = Common::fileLoadPNGWithName("radio-on2"))
        agreeCheck_->setImage(imageByScalingToSize(*image, {25, 25}), ui::ControlState::Selected);
    agreeCheck_->setChecked(true);
    view()->addSubview(agreeCheck_);

    // Starts clear of the box's "同意" and ends inside the screen; the title shrinks to the
    // width left rather than run off the right edge.
    constexpr double termsLeft = 73;
    auto terms = ui::Button::create(ui::ButtonType::Custom, {termsLeft, height - 35, width - termsLeft - 6, 30});
    terms->setTitle(std::string(kTermsTitle));
    terms->titleLabel()->setFont(gfx::Font::helveticaBold(12));
    terms->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    terms->titleLabel()->setMinimumScaleFactor(0.75);
    terms->setTitleColor(kTeal);
    terms->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    terms->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    terms->addTarget(weakSelf, on(&RegisterViewController::serverBtnEvent), ui::ControlEvent::TouchUpInside);
    // The box's frame runs on to 21 + 80 = 101, past the 73 where this button starts. Added later,
    // the button lies on top and takes the taps in the shared strip.
    view()->addSubview(terms);

    countdown_->resumeIfWaiting();

    const auto bounds = view()->bounds();
    activityIndicator_ = AccountFormViews::activityCover({0, 0, bounds.width(), bounds.height()});
    // Added last, so that it covers the whole form while a call runs.
    view()->addSubview(activityIndicator_);
}

void RegisterViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Undoes the pause made in viewDidDisappear. The countdown does not exist before viewDidLoad.
    if (countdown_)
        countdown_->resume();
}

void RegisterViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (countdown_)
        countdown_->pause();
}

// Code.

void RegisterViewController::getValidCodeEvent()
{
    // Runs under the same calls_ and the same cover as the registration, so the form looks equally
    // busy in both cases.
    countdown_->requestCode(*this, calls_, userField_->text(), "1", "请输入手机号码！", cover());
}

// Registration.

void RegisterViewController::rightNavItemClicked()
{
    sendEvent();
}

// Returns the text for the first check that fails, in the order of the form, or nothing when the
// form may be sent. The password rule comes last, so an empty password gets its own message and
// not the rule. Needs the views made by viewDidLoad.
std::optional<std::string> RegisterViewController::failedCheck() const
{
    if (userField_->text().empty())
        return "请输入账号！";
    if (passwordField_->text().empty())
        return "请输入密码！";
    if (codeField_->text().empty())
        return "请输入验证码！";
    if (!agreeCheck_->checked())
        return "请同意服务条款！";
    if (!Common::validatePassword(passwordField_->text()))
        return std::string(kPasswordRuleText);
    return std::nullopt;
}

void RegisterViewController::sendEvent()
{
    // Once the invite panel is up the account already exists, so another press must not register
    // it again.
    if (calls_.running("register") || (invitePanel_ && invitePanel_->isShown()))
        return;
    endEditing();
    if (auto failed = failedCheck()) {
        registerAlert("提示", *failed);
        return;
    }
    struct Outcome {
        // Below 0 the service refused and error says why; 0 is shown as a network problem; from 1
        // on the account exists, even if followError is set.
        long long result = 0;
        std::string error;       // of a refused registration
        std::string followError; // of a failed binding or sign-in after it
    };
    // The first function gets copies of the form's values and no access to the screen, so it
    // touches no views and later typing does not alter what is sent. The second receives the
    // screen and shows the result.
    calls_.start(
        *this, "register",
        [userName = userField_->text(), password = passwordField_->text(), validCode = codeField_->text(),
         tier = goldenVIP_->isSelected() ? std::string("2") : std::string("1"), bindQQ = isQQLogin_ == 1,
         openId = openID_] {
            auto session = UserDataManager::sharedUserDataManager();
            Outcome outcome;
            outcome.result = session->userRegistWithUserNamePasswordValidCodeIsVIP(userName, password, validCode, tier);
            // Read straight after the call it belongs to, because the next call on the same
            // session could replace it.
            if (outcome.result < 0)
                outcome.error = session->getErrMsg();
            if (outcome.result < 1)
                return outcome;
            // Binding needs the new account, so it runs only after a result of 1 or more, and only
            // when the screen was opened with isQQLogin_ set to 1.
            if (bindQQ && UserRequest::bindUserPasswordOpenId(userName, password, openId) < 0)
                outcome.followError = session->getErrMsg();
            // The sign-in stands first in the condition so that it is tried even after a failed
            // binding; with the operands swapped it would be skipped. The binding's error is kept
            // when both fail, so a single message is shown.
            if (session->userLoginWithUserNamePassword(userName, password) < 1 && outcome.followError.empty())
                outcome.followError = session->getErrMsg();
            return outcome;
        },
        [](RegisterViewController& screen, Outcome outcome) {
            if (outcome.result == 0) {
                registerAlert("提示", kNetworkText);
                return;
            }
            if (outcome.result < 0) {
                registerAlert("提示", outcome.error);
                return;
            }
            screen.registered(outcome.result, outcome.followError);
        },
        cover());
}

// A follow-up error is reported but stops nothing here, because the account has been made. The
// panel or the way out still comes next.
void RegisterViewController::registered(long long, const std::string& followError)
{
    if (!followError.empty())
        registerAlert("提示", followError);
    UserDataManager::sharedUserDataManager()->resetUserImage();
    countdown_->reset();
    fnd::NotificationCenter::defaultCenter().post(UserLoginViewController::kDidLoginNotification);
    // Comparing with an optional covers a missing entry too: anything but a stored "1" leaves the
    // screen without offering the invite code.
    if (Common::stringFromUserDefaults(UserRequest::kFirstLoginKey) != std::optional<std::string>("1")) {
        gotoIndividualCenter();
        return;
    }
    // The screen owns the panel and the panel owns these callbacks, so a strong pointer in them
    // would form a cycle.
    std::weak_ptr<RegisterViewController> weakSelf = self();
    invitePanel_ = InviteCodePanel::create();
    invitePanel_->onCancel = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->gotoIndividualCenter();
    };
    invitePanel_->onActivated = [weakSelf] {
        auto screen = weakSelf.lock();
        auto navigation = screen ? screen->navigationController() : nullptr;
        // Covers both a destroyed screen and one that is no longer in a navigation stack.
        if (!navigation)
            return;
        auto invite = InviteViewController::create();
        invite->setIsInviteCode(1);
        invite->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(invite, true);
    };
    invitePanel_->show();
}

void RegisterViewController::gotoIndividualCenter()
{
    if (auto navigation = navigationController())
        AccountFormViews::popTwoScreens(*navigation);
}

void RegisterViewController::whiteVIPBtnClick()
{
    whiteVIP_->setSelected(true);
    goldenVIP_->setSelected(false);
}

void RegisterViewController::goldenVIPBtnClick()
{
    whiteVIP_->setSelected(false);
    goldenVIP_->setSelected(true);
}

void RegisterViewController::didSelectedCheckBoxChecked(QCheckBox& checkBox, bool checked)
{
    if (checkBox.titleForState(ui::ControlState::Normal) == std::optional<std::string>("同意"))
        isAgree_ = checked;
}

void RegisterViewController::serverBtnEvent()
{
    auto terms = ServeTremViewController::create();
    terms->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(terms, true);
}

// Keyboard.

void RegisterViewController::viewClickEvent()
{
    endEditing();
}

// Can be called before the views exist, since fields and panel are checked for null.
void RegisterViewController::endEditing()
{
    for (const auto& field : {userField_, passwordField_, codeField_}) {
        if (field)
            field->endEditing(true);
    }
    if (invitePanel_)
        invitePanel_->endEditing();
}

void RegisterViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // Positive when the field's top plus 62 falls within the lowest 216 points of the view. With a
    // view 416 high the code field at 194 gives 194 + 62 - 200 = 56, so the view rises to y -56;
    // with 568 the result is -96 and nothing moves.
    const int offset = static_cast<int>(top(field) + 62 - (view()->frame().height() - 216));
    if (offset < 1)
        return;
    auto moved = view();
    ui::View::animate(0.3, [moved, offset] {
        auto frame = moved->frame();
        // An absolute position, not a step, so beginning to edit twice does not raise the view
        // twice.
        moved->setFrame({frame.x(), -static_cast<double>(offset), frame.width(), frame.height()});
    });
}

// Puts the view back at y 0 whether or not it was raised, which takes 0 to be its resting place.
// Returning true lets the editing end.
bool RegisterViewController::textFieldShouldEndEditing(ui::TextField&)
{
    auto moved = view();
    ui::View::animate(0.3, [moved] {
        auto frame = moved->frame();
        moved->setFrame({frame.x(), 0, frame.width(), frame.height()});
    });
    return true;
}

bool RegisterViewController::textFieldShouldReturn(ui::TextField&)
{
    endEditing();
    return true;
}

// Membership introduction.

void RegisterViewController::introductionClick()
{
    BdhDtmIShZYWTJbd();
}

// Asks for the address of the membership introduction. A set introduction_ means a request is
// still out, so repeated presses send nothing until one of the two delegate methods clears it.
void RegisterViewController::BdhDtmIShZYWTJbd()
{
    if (introduction_)
        return;
    constexpr const char* method = "/msg/memberIntro";
    const fnd::Value parameter = Common::desEncryptionParma(fnd::Value::object());
    introduction_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kIntroductionTag, method);
    // Kept for requestFinished, which measures the upload from it. Like introduction_, it has to
    // be set before the request starts, since the reply is handled with both.
    introductionBody_ = RequestEnvelope::body(method, parameter);
    introduction_->startAsynchronous();
}

void RegisterViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Replies are matched by identity, so one from any other request is ignored.
    if (request != introduction_)
        return;
    // Cleared before the reply is judged, so that whichever way the method ends, the next press
    // can ask again.
    introduction_.reset();
    // Counted ahead of the checks below, so a reply that turns out to be unusable still adds to
    // the traffic.
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(introductionBody_), request->responseData().size());
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), RequestEnvelope::sentMethod(*request));
    if (reply.outcome == JudgedReply::Outcome::Failed)
        return;
    if (reply.outcome == JudgedReply::Outcome::ServiceError) {
        registerAlert("提示", reply.description);
        return;
    }
    // A reply without this member opens nothing.
    const fnd::Value* address = fnd::member(reply.data, "meberIntroUrl");
    if (address)
        showIntroduction(fnd::stringValue(*address));
}

void RegisterViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != introduction_)
        return;
    introduction_.reset();
    registerAlert("提示", kNetworkText);
}

void RegisterViewController::showIntroduction(const std::string& address)
{
    // Only a web address opens; any other scheme would hand the page's content to another
    // handler.
    if (!OutsideAddress::opensInClient(address))
        return;
    url_ = address;
    const auto windows = ui::Application::shared().windows();
    if (windows.empty())
        return;
    // Built on the first showing and reused afterwards; later calls just load the new address and
    // put the view back on the window.
    if (!web_) {
        const auto bounds = ui::Screen::main().bounds();
        // Leaves the top 20 points free: on a 568-point screen the page is 548 high.
        web_ = ui::WebView::create({0, 20, bounds.width(), bounds.height() - 20});
        web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self()));
        std::weak_ptr<RegisterViewController> weakSelf = self();
        auto close = ui::Button::create(ui::ButtonType::Custom, {bounds.width() - 60, 0, 60, 36});
        close->setTitle(std::string("关闭"));
        close->setTitleColor(kTeal);
        close->titleLabel()->setFont(gfx::Font::helvetica(15));
        close->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->back();
        }, ui::ControlEvent::TouchUpInside);
        // Being inside the web view, the button appears and disappears together with it.
        web_->addSubview(close);
    }
    web_->loadRequest(ui::URLRequest::withURL(url_));
    windows.front()->addSubview(web_);
}

// Takes the page off the window but keeps web_ for the next showing. Reached from the close button
// and from the page's own back command.
void RegisterViewController::back()
{
    if (web_)
        web_->removeFromSuperview();
}

// Judges the page the view holds now, not the address it is about to load; without a current
// request the answer is no.
bool RegisterViewController::onWebHost(const ui::WebView& webView) const
{
    const auto page = webView.request();
    return page && OutsideAddress::isOnWebHost(page->url);
}

bool RegisterViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                            const ui::URLRequest& request,
                                                                            ui::WebViewNavigationType)
{
    // The command is no loadable address, so it is refused in either case, but it closes the view
    // only when the current page is on the web host. Other pages cannot dismiss the view this way.
    if (request.url == kBackCommand) {
        if (onWebHost(webView))
            back();
        return false;
    }
    // Links followed inside the page meet the same test as the first address in showIntroduction.
    return OutsideAddress::opensInClient(request.url);
}

void RegisterViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // The script is run again after each load because a new page starts without the jobclient
    // object. Pages outside the web host do not get it, in line with the check on the back
    // command.
    if (onWebHost(webView))
        webView.runScript(kFinishScript);
}
