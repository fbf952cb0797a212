#include "account/UserLoginViewController.h"

#include "account/BindingViewController.h"
#include "account/ForgetViewController.h"
#include "account/InviteCodePanel.h"
#include "account/RegisterViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "core/ViewFrame.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "service/UserRequest.h"
#include "share/InviteViewController.h"
#include "store/PageViewLogManager.h"

namespace {

const gfx::Color kUserLoginTeal = gfx::Color::fromRgb255(0, 195, 195);
// Both callback prefixes end in '?', so a command without a query matches neither and is dropped.
constexpr const char* kCallbackOK = "objc://callbackOK?";
constexpr const char* kCallbackError = "objc://callbackError?";
constexpr const char* kUserLoginCommandScheme = "objc://";

// Defines the page's way back into the client, then lets the page answer through it.
constexpr const char* kBridgeScript =
    "var jobclient = {"
    "callbackOK: function (openId, nickName) {"
    " document.location = 'objc://callbackOK?openId=' + openId + '&nickName=' + nickName; },"
    "callbackError: function (error) { document.location = 'objc://callbackError?error=' + error; }"
    "};"
    "loginCallback();";

// A picture that cannot be loaded leaves a button without an image but with its frame, so the
// layout and the touch area stay the same.
std::shared_ptr<ui::Button> imageButton(const gfx::Rect& frame, std::string_view picture)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    if (auto image = Common::fileLoadPNGWithName(picture))
        button->setImage(*image);
    return button;
}

std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, std::string placeholder, int tag,
                                         std::string_view picture)
{
    auto field = ui::TextField::create(frame);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(gfx::Color::white());
    field->setFont(gfx::Font::helvetica(15));
    field->setPlaceholder(std::move(placeholder));
    field->setTextAlignment(gfx::TextAlignment::Left);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field->setTag(tag);
    // The button serves only as a picture holder here: the inset shifts the image to the right,
    // and with interaction off it does not react to touches.
    auto mark = imageButton({0, 10, 30, 20}, picture);
    mark->setImageEdgeInsets({0, 10, 0, 0});
    mark->setUserInteractionEnabled(false);
    field->setLeftView(mark);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

// The text after the first `marker`; nothing when the marker is absent.
std::optional<std::string> after(std::string_view text, std::string_view marker)
{
    const auto at = text.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(at + marker.size()));
}

double loginScreenHeight()
{
    return ui::Screen::main().bounds().height();
}

bool barBelowStatus()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

// Without a delegate the alert only informs; the callers in this screen do not wait for it to be
// closed.
void alertWithOk(std::string title, std::string message, std::weak_ptr<ui::AlertViewDelegate> delegate = {})
{
    ui::AlertView::create(std::move(title), std::move(message), std::move(delegate), std::string("确定"))->show();
}

} // namespace

std::shared_ptr<UserLoginViewController> UserLoginViewController::create()
{
    return std::make_shared<UserLoginViewController>();
}

std::shared_ptr<UserLoginViewController> UserLoginViewController::self()
{
    return std::static_pointer_cast<UserLoginViewController>(sharedBase());
}

// Both closures cast the screen they are given without a check, so this overlay may be used only
// for calls started on a UserLoginViewController. The null test covers a call made before
// viewDidLoad has built the spinner.
ServiceCall::Overlay UserLoginViewController::cover()
{
    return ServiceCall::Overlay::custom(
        "cover",
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<UserLoginViewController&>(screen).activityIndicator_)
                spinner->startAnimating();
        },
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<UserLoginViewController&>(screen).activityIndicator_)
                spinner->stopAnimating();
        });
}

void UserLoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    std::weak_ptr<UserLoginViewController> weakSelf = self();
    // Wraps a member function as a button handler. The screen owns the buttons and the buttons own
    // the handlers, so the handler holds the screen weakly; a strong pointer would close a cycle
    // and keep the screen alive.
    auto on = [weakSelf](void (UserLoginViewController::*method)()) {
        return [weakSelf, method](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };

    const double width = ui::Screen::main().bounds().width();
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    view()->setUserInteractionEnabled(true);
    auto tap = ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->endEditing();
    });
    // The tap that closes the keyboard must not swallow the touch, or the buttons under the same
    // view would miss it.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    setTitle(std::string("Corvana"));
    initNavBar();
    setBackBtmTitle("返回");
    // flag_ and isBindView_ are read while the view is built, so the opener has to set them before
    // the view loads for these buttons to follow them.
    if (flag_ == 1)
        leftBtn()->setHidden(true);

    userField_ = makeField({10, 90, 300, 40}, "手机号/邮箱", kAccountFieldTag, "手机号");
    userField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    userField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    userField_->setDelegate(weakSelf);
    view()->addSubview(userField_);

    // From here down each control is placed by the bottom edge of the one above: the account field
    // ends at 130, so this one spans 140 to 180, the forgotten-password link starts at 195, the
    // login button at 225 and the register button at 275. Moving one moves all that follow.
    passwordField_ = makeField({10, bottom(*userField_) + 10, 300, 40}, "请输入密码", kPasswordFieldTag, "密码");
    passwordField_->setSecureTextEntry(true);
    // Going back into the field empties it, so a mistyped password is entered again from the
    // start.
    passwordField_->setClearsOnBeginEditing(true);
    passwordField_->setDelegate(weakSelf);
    // The unselected picture matches the secure entry set above; disPlayPswBtnClick keeps the two
    // in step from then on.
    eyeBtn_ = imageButton({0, 10, 40, 40}, "不显示密码");
    if (auto shown = Common::fileLoadPNGWithName("显示密码"))
        eyeBtn_->setImage(*shown, ui::ControlState::Selected);
    eyeBtn_->setImageEdgeInsets({10, 10, 10, 10});
    eyeBtn_->addTarget(weakSelf, on(&UserLoginViewController::disPlayPswBtnClick), ui::ControlEvent::TouchUpInside);
    passwordField_->setRightView(eyeBtn_);
    passwordField_->setRightViewMode(ui::TextFieldViewMode::Always);
    view()->addSubview(passwordField_);

    auto forget = ui::Button::create(ui::ButtonType::Custom, {width - 80, bottom(*passwordField_) + 15, 80, 20});
    forget->setTitle(std::string("忘记密码?"));
    forget->titleLabel()->setFont(gfx::Font::helvetica(15));
    forget->setTitleColor(kUserLoginTeal);
    forget->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    forget->addTarget(weakSelf, on(&UserLoginViewController::forgetPDBtnEvent), ui::ControlEvent::TouchUpInside);
    view()->addSubview(forget);

    auto login = ui::Button::create(ui::ButtonType::Custom, {10, bottom(*forget) + 10, 300, 40});
    login->setTitle(std::string("登录"));
    login->setTitleColor(gfx::Color::white());
    login->setBackgroundColor(kUserLoginTeal);
    login->setCornerRadius(4);
    login->addTarget(weakSelf, on(&UserLoginViewController::rightNavItemClicked), ui::ControlEvent::TouchUpInside);
    view()->addSubview(login);

    registerBtn_ = ui::Button::create(ui::ButtonType::Custom, {10, bottom(*login) + 10, 300, 40});
    registerBtn_->setTitle(std::string("注册"));
    registerBtn_->setTitleColor(kUserLoginTeal);
    registerBtn_->setBackgroundColor(gfx::Color::white());
    registerBtn_->setBorderWidth(1);
    registerBtn_->setBorderColor(kUserLoginTeal);
    registerBtn_->setCornerRadius(4);
    registerBtn_->addTarget(weakSelf, on(&UserLoginViewController::registerEvent), ui::ControlEvent::TouchUpInside);
    view()->addSubview(registerBtn_);

    // Placed from the bottom of the screen, unlike the fields: on a height of 568 it runs from 428
    // to 519, well below the register button, which ends at 315.
    auto strip = ui::View::create({0, loginScreenHeight() - 140, width, 91});
    auto line = ui::ImageView::create({10, 0, width - 20, 15});
    if (auto image = Common::fileLoadPNGWithName("text"))
        line->setImage(*image);
    // Words and a button drawn only as pictures are read by their labels.
    line->setAccessibilityLabel("使用QQ账号登录");
    strip->addSubview(line);
    qqBtn_ = imageButton({width / 2 - 20, 35, 40, 40}, "qq");
    qqBtn_->setAccessibilityLabel("QQ登录");
    qqBtn_->addTarget(weakSelf, on(&UserLoginViewController::qqLoginBtnClick), ui::ControlEvent::TouchUpInside);
    strip->addSubview(qqBtn_);
    view()->addSubview(strip);

    // Binding needs an existing account, so the ways to register or to start another QQ sign-in
    // are hidden. Both buttons must already exist at this point.
    if (isBindView_ == 1) {
        registerBtn_->setHidden(true);
        qqBtn_->setHidden(true);
    }

    const auto bounds = view()->bounds();
    // Added last so that it lies above the other controls and covers the whole view while a call
    // runs; once stopped it hides itself and uncovers them.
    activityIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    activityIndicator_->setFrame({0, 0, bounds.width(), bounds.height()});
    activityIndicator_->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    activityIndicator_->setAlpha(0.8);
    activityIndicator_->setColor(gfx::Color::black());
    activityIndicator_->setHidesWhenStopped(true);
    view()->addSubview(activityIndicator_);
}

// The closing test takes in each flag_ value except 0 and 2, so the handlers that reset flag_ to 0
// before a push also switch off this return to the root.
void UserLoginViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    if (!navigation)
        return;
    navigation->setNavigationBarHidden(false, animated);
    // A back-swipe would leave a sign-in half done; it stays off on this stack.
    if (auto& swipe = navigation->interactivePopGestureRecognizer())
        swipe->setEnabled(false);
    // The "我" tab finds someone signed in already: the tab goes back to the personal centre.
    if (flag_ != 0 && flag_ != 2 && UserDataManager::sharedUserDataManager()->getUserId())
        navigation->popToRootViewController(false);
}

void UserLoginViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Leaving the "我" tab unsigned gives the tab back to the personal centre.
    if (flag_ == 1 && !UserDataManager::sharedUserDataManager()->getUserId()) {
        // Done without animation, as the screen is already on its way out. A push would trigger
        // this as well, which is why the handlers that open another screen clear flag_ first.
        if (auto navigation = navigationController())
            navigation->popToRootViewController(false);
    }
}

void UserLoginViewController::rightNavItemClicked()
{
    loginEvent();
}

// The fields are tested because they exist only after viewDidLoad. The invitation panel has a
// field of its own and is asked separately.
void UserLoginViewController::endEditing()
{
    for (const auto& field : {userField_, passwordField_}) {
        if (field)
            field->endEditing(true);
    }
    if (invitePanel_)
        invitePanel_->endEditing();
}

// The return key only closes the keyboard; signing in takes the login button.
bool UserLoginViewController::textFieldShouldReturn(ui::TextField&)
{
    endEditing();
    return true;
}

// The button's selected state is the single record of whether the password is readable: selected
// means plain text, unselected means hidden.
void UserLoginViewController::disPlayPswBtnClick()
{
    eyeBtn_->setSelected(!eyeBtn_->isSelected());
    passwordField_->setSecureTextEntry(!eyeBtn_->isSelected());
}

void UserLoginViewController::forgetPDBtnEvent()
{
    // Cleared before the push: with flag_ still 1 and nobody signed in, viewWillDisappear would
    // pop to the root and take the newly pushed screen away.
    flag_ = 0;
    auto forget = ForgetViewController::create();
    forget->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(forget, true);
}

void UserLoginViewController::registerEvent()
{
    // Cleared for the same reason as in forgetPDBtnEvent, so that the registration screen survives
    // this one disappearing.
    flag_ = 0;
    auto registration = RegisterViewController::create();
    registration->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(registration, true);
}

// Sign-in.

void UserLoginViewController::loginEvent()
{
    // Plain sign-in, binding and the sign-in after binding all use the key "login", so this one
    // test keeps a second tap from starting any of them while another is running.
    if (calls_.running("login"))
        return;
    PageViewLogManager::sharedPageViewLogManager()->userPVLog("134");
    // The name is kept in a member because the sign-in that follows a binding reads it again; the
    // password is only handed from call to call.
    userName_ = userField_ ? userField_->text() : std::string();
    const std::string password = passwordField_ ? passwordField_->text() : std::string();
    // Neither text is trimmed: blanks are sent as typed.
    if (userName_->empty() || password.empty()) {
        alertWithOk("错误", "用户名或密码不能为空。");
        return;
    }
    if (isBindView_ != 0)
        binding(password);
    else
        logining(password);
}

// Touches no screen, so it can run inside the work closure of a call. On failure the session's
// message is copied into the result straight away, which lets the later closure show it without
// asking the session again.
UserLoginViewController::SignIn UserLoginViewController::passwordSignIn(const std::string& userName,
                                                                        const std::string& password,
                                                                        bool withCounters)
{
    auto session = UserDataManager::sharedUserDataManager();
    SignIn result;
    const long long userId = session->userLoginWithUserNamePassword(userName, password);
    // A record left over from an earlier user says nothing about this sign-in.
    result.succeeded = userId > 0 && session->isLogin();
    if (!result.succeeded) {
        result.error = session->getErrMsg();
        return result;
    }
    // Counters cost further service calls, so only a caller that shows the badge asks for them.
    if (withCounters)
        result.badge = refreshCounters(std::to_string(userId));
    return result;
}

void UserLoginViewController::logining(const std::string& password)
{
    // The work closure captures copies of the name and password and not the screen; the screen
    // comes back as an argument of the second closure. No counters are requested, as this path
    // sets no badge.
    calls_.start(
        *this, "login", [userName = *userName_, password] { return passwordSignIn(userName, password, false); },
        [](UserLoginViewController& screen, SignIn result) {
            if (!result.succeeded) {
                alertWithOk("错误", result.error);
                return;
            }
            screen.afterSignIn([](UserLoginViewController& done) { done.gotoIndividualCenter(); });
        },
        cover());
}

void UserLoginViewController::afterSignIn(const std::function<void(UserLoginViewController&)>& done)
{
    // A missing key compares unequal to "1" and counts as an ordinary sign-in. On a first sign-in
    // the caller's exit is not run, so the login notification has to be posted here, and the
    // panel's own callbacks decide where the user goes next.
    if (Common::stringFromUserDefaults(UserRequest::kFirstLoginKey) == std::optional<std::string>("1")) {
        fnd::NotificationCenter::defaultCenter().post(kDidLoginNotification);
        initInviteView();
        return;
    }
    done(*this);
}

// Goes back one screen, to whoever opened the sign-in, whereas the exit used after a binding may
// go back further.
void UserLoginViewController::gotoIndividualCenter()
{
    fnd::NotificationCenter::defaultCenter().post(kDidLoginNotification);
    if (activityIndicator_)
        activityIndicator_->stopAnimating();
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

// Counters.

long long UserLoginViewController::refreshCounters(const std::string& userId)
{
    // These two calls are made for their effects, as nothing here uses a result; the sum returned
    // below comes only from the message and viewer counts.
    UserRequest::applyChangeCount(userId);
    UserDataManager::sharedUserDataManager()->getVipState(userId);
    const auto messages = UserRequest::changeMsgCount(userId);
    const fnd::Value* unread = fnd::member(messages, "sysMsgCount");
    // Negative counts are raised to 0 so that one cannot pull down the other: 3 viewers and a
    // sysMsgCount of -1 give 3, not 2. A reply without the field also counts as 0.
    const long long system = unread ? std::max(0LL, fnd::intValue(*unread)) : 0;
    const long long viewers = std::max(0LL, UserRequest::changeWhoSeeMeCount(userId));
    return viewers + system;
}

void UserLoginViewController::setMeBadge(const std::shared_ptr<ui::TabBarController>& tabs, long long sum)
{
    // Screens shown outside the tab bar have no controller here, and indexing a bar with too few
    // tabs would read past its end.
    if (!tabs || tabs->viewControllers().size() <= static_cast<std::size_t>(kMeTabIndex))
        return;
    auto item = tabs->viewControllers()[kMeTabIndex]->tabBarItem();
    // A sum of 0 removes the badge instead of showing "0"; a sum of 5 shows "5".
    item->setBadgeValue(sum >= 1 ? std::optional<std::string>(std::to_string(sum)) : std::nullopt);
}

// Invitation panel.

std::shared_ptr<ui::View> UserLoginViewController::inviteView() const
{
    return invitePanel_ ? invitePanel_->inviteView() : nullptr;
}

std::shared_ptr<ui::TextField> UserLoginViewController::inviteField() const
{
    return invitePanel_ ? invitePanel_->inviteField() : nullptr;
}

void UserLoginViewController::initInviteView()
{
    std::weak_ptr<UserLoginViewController> weakSelf = self();
    invitePanel_ = InviteCodePanel::create();
    // The screen owns the panel and the panel owns these callbacks, so they hold the screen weakly
    // to avoid a cycle. They are set before show() so that no answer from the panel can come too
    // early.
    invitePanel_->onCancel = [weakSelf] {
        if (auto screen = weakSelf.lock()) {
            if (auto navigation = screen->navigationController())
                navigation->popToRootViewController(true);
        }
    };
    invitePanel_->onActivated = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->inviteActivated();
    };
    invitePanel_->show();
}

void UserLoginViewController::submitBtnClick()
{
    if (invitePanel_)
        invitePanel_->submitBtnClick();
}

void UserLoginViewController::cancelBtnClick()
{
    if (invitePanel_)
        invitePanel_->cancelBtnClick();
}

void UserLoginViewController::inviteActivated()
{
    const fnd::Value record = UserDataManager::sharedUserDataManager()->getUserData();
    const fnd::Value* numberType = fnd::member(record, "numberType");
    std::shared_ptr<BaseViewController> next;
    // A record without numberType is treated like one holding 0 and leads to the binding screen;
    // another number leads straight to the invitation screen.
    if (numberType && fnd::intValue(*numberType) != 0) {
        auto invite = InviteViewController::create();
        invite->setIsInviteCode(1);
        next = invite;
    } else {
        auto binding = BindingViewController::create();
        binding->setFlag(0);
        next = binding;
    }
    next->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(next, true);
}

// QQ.

std::string UserLoginViewController::authorizeAddress()
{
    // Each query value is encoded separately, while the separators and the root stay as they are.
    // It matters most for redirect_uri, itself an address: its "/user/login3" becomes
    // "%2Fuser%2Flogin3" and cannot be mistaken for part of the outer one.
    auto value = [](std::string_view text) { return fnd::percentEncode(text, fnd::kUrlUnreservedAllowed); };
    return AppConfig::value("qqAuthRoot") + "/oauth2.0/authorize?response_type=" + value("code")
        + "&client_id=" + value(AppConfig::value("qqAppId"))
        + "&redirect_uri=" + value(AppConfig::value("qqReturnRoot") + "/user/login3")
        + "&scope=" + value("get_user_info") + "&display=" + value("mobile");
}

void UserLoginViewController::qqLoginBtnClick()
{
    const double top = barBelowStatus() ? 64 : 0;
    web_ = ui::WebView::create({0, top, 320, loginScreenHeight() - 114});
    web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self()));
    // Placed just below the spinner, so the web page hides the form but the cover of the later
    // "qq" call still lies over the page. The spinner must therefore exist already.
    view()->insertSubviewBelow(web_, activityIndicator_.get());
    web_->loadRequest(ui::URLRequest::withURL(authorizeAddress()));

    std::weak_ptr<UserLoginViewController> weakSelf = self();
    navigationItem().setRightBarButtonItem(nullptr);
    // While the web page is open, the back button closes only that page and returns to the form;
    // qqBtnClick puts the usual button back.
    qqBackItem_ = ui::BarButtonItem::create(std::string("返回"), ui::BarButtonItemStyle::Plain, weakSelf,
                                            [weakSelf](ui::BarButtonItem&) {
                                                if (auto screen = weakSelf.lock())
                                                    screen->qqBtnClick();
                                            });
    navigationItem().setLeftBarButtonItem(qqBackItem_);
}

void UserLoginViewController::qqBtnClick()
{
    if (web_) {
        // The delegate is removed first, so that a load still under way cannot call back into the
        // screen after the page has been closed.
        web_->setDelegate({});
        web_->removeFromSuperview();
        web_.reset();
    }
    qqBackItem_.reset();
    // The bar item was replaced when the page opened, so the original button is wrapped in a new
    // one.
    auto back = ui::BarButtonItem::createWithCustomView(leftBtn());
    back->setStyle(ui::BarButtonItemStyle::Done);
    navigationItem().setLeftBarButtonItem(back);
}

bool UserLoginViewController::onReturnHost(const ui::WebView& webView) const
{
    const auto page = webView.request();
    if (!page)
        return false;
    const auto returnHost = OutsideAddress::host(AppConfig::value("qqReturnRoot"));
    // The empty test is needed because a missing setting and a page address without a host would
    // otherwise compare equal and pass.
    return !returnHost.empty() && OutsideAddress::host(page->url) == returnHost;
}

bool UserLoginViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                               const ui::URLRequest& request,
                                                                               ui::WebViewNavigationType)
{
    const std::string& address = request.url;
    if (!fnd::hasPrefix(address, kUserLoginCommandScheme))
        return true;
    // Commands are never loaded, and only the service's return page may give them.
    if (!onReturnHost(webView))
        return false;
    // Whatever the command turns out to be, the result is false; a malformed one is dropped
    // without a message.
    if (fnd::hasPrefix(address, kCallbackError)) {
        if (auto error = after(address, "error="))
            callbackError(fnd::percentDecode(*error).value_or(*error));
    } else if (fnd::hasPrefix(address, kCallbackOK)) {
        auto rest = after(address, "openId=");
        if (!rest)
            return false;
        const auto split = rest->find("&nickName=");
        if (split == std::string::npos)
            return false;
        // The nickname runs to the end of the address, so an unencoded '&' in it, as in "Tom&Amy",
        // is kept and not taken for another parameter.
        const std::string nickName = rest->substr(split + std::string_view("&nickName=").size());
        callbackOK(rest->substr(0, split), fnd::percentDecode(nickName).value_or(nickName));
    }
    return false;
}

void UserLoginViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    if (onReturnHost(webView))
        webView.runScript(kBridgeScript);
}

void UserLoginViewController::callbackOK(const std::string& openId, const std::string& nickName)
{
    // The page may answer more than once, for instance after a reload; while one answer is being
    // handled, further ones are ignored.
    if (calls_.running("qq"))
        return;
    // Stored before the service is asked, so the nickname is kept whatever the outcome.
    Common::setStringToUserDefaultsWithKey(nickName, kQQNickNameKey);
    struct Answer {
        long long status = -1;
        SignIn signIn;
    };
    calls_.start(
        *this, "qq",
        [openId] {
            Answer answer;
            answer.status = UserRequest::checkIsRegistedType(openId, "3");
            // Only status 1 goes on to sign in. For another status signIn keeps its defaults, so
            // the closure below must look at the status before it reads signIn.
            if (answer.status != 1)
                return answer;
            auto session = UserDataManager::sharedUserDataManager();
            const long long userId = UserDataManager::userLoginWithQQ(openId);
            answer.signIn.succeeded = userId > 0 && session->isLogin();
            if (answer.signIn.succeeded)
                answer.signIn.badge = refreshCounters(std::to_string(userId));
            else
                answer.signIn.error = session->getErrMsg();
            return answer;
        },
        [openId, nickName](UserLoginViewController& screen, Answer answer) {
            if (answer.status == 1) {
                if (!answer.signIn.succeeded) {
                    alertWithOk("错误", answer.signIn.error);
                    return;
                }
                // The badge is set before the pop, while the screen is still on the stack and can
                // reach its tab bar.
                setMeBadge(screen.tabBarController(), answer.signIn.badge);
                fnd::NotificationCenter::defaultCenter().post(kDidLoginNotification);
                if (auto navigation = screen.navigationController())
                    navigation->popViewController(true);
            } else if (answer.status == 0) {
                // Counts as signed in until the account is bound, registered or given up; it
                // carries nothing of an earlier user.
                const fnd::Value placeholder = {{"userId", ""}, {"skin", ""}, {"background", "1.jpg"}};
                Common::setObjectToUserDefaultsWithKey(placeholder, UserDataManager::kUserDataKey);
                // The opener or the pop may give up the last other reference to this screen, which
                // is still used below; the local pointer holds it until the closure ends.
                auto keepAlive = screen.sharedBase();
                if (auto opener = screen.delegate())
                    opener->BindQQNickName(openId, nickName);
                if (auto navigation = screen.navigationController())
                    navigation->popViewController(true);
            }
        },
        cover());
}

void UserLoginViewController::callbackError(const std::string& error)
{
    alertWithOk("提示", error);
}

// Bind mode.

void UserLoginViewController::binding(const std::string& password)
{
    // The error text is fetched in the same work closure as the failed call, before other session
    // work can be started from this screen. Only negative statuses are failures; 0 counts as
    // bound.
    calls_.start(
        *this, "login",
        [userName = *userName_, password, openId = openID_] {
            const long long status = UserRequest::bindUserPasswordOpenId(userName, password, openId);
            return std::make_pair(status, status < 0 ? UserDataManager::sharedUserDataManager()->getErrMsg()
                                                     : std::string());
        },
        [password](UserLoginViewController& screen, std::pair<long long, std::string> bound) {
            if (bound.first < 0) {
                alertWithOk("提示", bound.second);
                return;
            }
            alertWithOk("提示", "绑定成功!");
            // Binding alone signs nobody in, so the same name and password are used for a normal
            // sign-in. If that fails, the binding stands and a second alert gives the reason.
            screen.bindinglogining(password);
        },
        cover());
}

void UserLoginViewController::bindinglogining(const std::string& password)
{
    // Unlike a plain sign-in this one asks for the counters, because its result goes to the badge.
    calls_.start(
        *this, "login", [userName = userName_.value_or(""), password] { return passwordSignIn(userName, password, true); },
        [](UserLoginViewController& screen, SignIn result) {
            if (!result.succeeded) {
                alertWithOk("错误", result.error);
                return;
            }
            // Set ahead of afterSignIn, so the badge is right even when a first sign-in opens the
            // invitation panel and the closure below never runs.
            setMeBadge(screen.tabBarController(), result.badge);
            screen.afterSignIn([](UserLoginViewController& done) {
                fnd::NotificationCenter::defaultCenter().post(kDidLoginNotification);
                auto navigation = done.navigationController();
                if (!navigation)
                    return;
                const auto stack = navigation->viewControllers();
                // Returns past the screen that opened this one: with 4 screens the target is index
                // 1, leaving 2. The size test also guards the subtraction, which is unsigned and
                // would wrap around for fewer than 3. In other cases the stack goes back to its
                // root.
                if (done.isBindView_ == 1 && done.flag_ == 2 && stack.size() >= 3)
                    navigation->popToViewController(stack[stack.size() - 3], true);
                else
                    navigation->popToRootViewController(true);
            });
        },
        cover());
}
