/*
 * Builds the common pieces of a screen on request and keeps them in members, which the setters and
 * loading calls test before use. Callbacks given to controls, the main queue and the run loop hold
 * the screen weakly and lock it when they fire, so a late one neither keeps a closed screen alive
 * nor touches a destroyed one. The QQ overlay works differently from the other views: it goes on
 * the application's first window and is found again by tag. Its two buttons lead to the phone
 * binding screen or to a registration on a worker, and both rely on the values BindQQNickName()
 * stored beforehand.
 */
#include "core/BaseViewController.h"

#include "core/ServiceCall.h"

#include "account/BindPhoneViewController.h"

#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/ImageExtras.h"
#include "core/MBProgressSub.h"
#include "core/UserDataManager.h"
#include "core/ViewFrame.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "service/UserRequest.h"
#include "store/BehaviorRecord.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kLoadingText = "加载中...";
// Seconds. The wait is fixed and says nothing about whether the load the pull started has
// finished.
constexpr double kFooterEndDelay = 1.0;

} // namespace

// A screen has to be owned by a shared_ptr: sharedBase() rests on shared_from_this(), which throws
// while no shared_ptr owns the object. For that reason the init methods that call sharedBase()
// cannot run from a constructor.
std::shared_ptr<BaseViewController> BaseViewController::create()
{
    return std::make_shared<BaseViewController>();
}

BaseViewController::BaseViewController() = default;

// header() and footer() hand out shared pointers, so a refresh view may outlive the screen;
// detaching both here does not depend on who else still holds them.
BaseViewController::~BaseViewController()
{
    if (header_)
        header_->detach();
    if (footer_)
        footer_->detach();
}

void BaseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    // The property exists from system version 7 on. Turned off, it leaves the insets of scroll
    // views to the screen instead of letting the system move their content below the bars.
    if (fnd::Device::current().systemVersionNumber() >= 7)
        setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight
        | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    if (auto navigation = navigationController()) {
        // The gesture belongs to the navigation controller and has one delegate, so each screen
        // that loads inside it takes the place of the one set before.
        if (const auto& gesture = navigation->interactivePopGestureRecognizer())
            gesture->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedBase()));
    }
}

void BaseViewController::initNavBar()
{
    leftBtn_ = CommonBackBtn::create();
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    // The tap goes through the virtual PopViewController(), so a screen changes what "back" does
    // by overriding that method and keeps this button.
    leftBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->PopViewController();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(leftBtn_));
}

void BaseViewController::setBackBtmTitle(const std::string& title)
{
    if (leftBtn_)
        leftBtn_->setTile(title);
}

void BaseViewController::PopViewController()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void BaseViewController::initRightNavBtm()
{
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    // The item starts with an empty title; setRightNavBtmTitle() gives it a text later.
    rightNavItem_ = ui::BarButtonItem::create(std::string(), ui::BarButtonItemStyle::Plain, weakSelf,
        [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock())
                self->rightNavItemClicked();
        });
    // Read once, while the item is made: a later change of the stored flag does not recolour an
    // item that already exists.
    const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
    rightNavItem_->setTitleTextAttributes(
        {white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16)}, ui::ControlState::Normal);
    navigationItem().setRightBarButtonItem(rightNavItem_);
}

void BaseViewController::rightNavItemClicked() { }

void BaseViewController::setRightNavBtmTitle(std::string title)
{
    if (rightNavItem_)
        rightNavItem_->setTitle(std::move(title));
}

void BaseViewController::initTableView()
{
    // The frame is a copy of the view's bounds at the time of the call.
    table_ = ui::TableView::create(view()->bounds(), ui::TableViewStyle::Plain);
    auto self = sharedBase();
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    // The table is clear so that the light grey given to the view at the end of this method shows
    // through; that grey replaces the white from viewDidLoad().
    table_->setBackgroundColor(gfx::Color::clear());
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setTableFooterView(ui::View::create());
    view()->addSubview(table_);
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248, 1));
}

void BaseViewController::initScrollView()
{
    // The width is fixed and the height follows the screen: 568 points of screen height give a
    // frame of 320 by 524.
    scroll_ = ui::ScrollView::create({0, 0, 320, ui::Screen::main().bounds().height() - 44});
    view()->addSubview(scroll_);
}

void BaseViewController::initNoDataTips(const gfx::Rect& frame, std::string text)
{
    noDataTips_ = ui::Label::create(frame);
    noDataTips_->setFont(gfx::Font::helvetica(15));
    noDataTips_->setTextColor(gfx::Color::gray());
    noDataTips_->setBackgroundColor(gfx::Color::white());
    noDataTips_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // 0 means no limit on the lines, so together with word wrap a long text runs on downwards
    // until the frame ends.
    noDataTips_->setNumberOfLines(0);
    noDataTips_->setTextAlignment(gfx::TextAlignment::Center);
    noDataTips_->setText(std::move(text));
    noDataTips_->setHidden(true);
    // The label lies over the views added before it. Called ahead of initTableView(), it would end
    // up underneath the table.
    view()->addSubview(noDataTips_);
}

void BaseViewController::initProgress()
{
    // Every call makes and adds another overlay, so code that cannot know whether one exists tests
    // hud_ first, as cancelBindClick() does.
    hud_ = ui::ProgressHUD::create(view());
    hud_->setLabelText(kLoadingText);
    view()->addSubview(hud_);
}

void BaseViewController::startLoadingAnimation()
{
    if (hud_)
        hud_->show(true);
}

void BaseViewController::endLoadingAnimation()
{
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    // The hide waits for its turn in the main queue even when the caller is on the main thread. A
    // startLoadingAnimation() made right after this call therefore runs first, and its overlay is
    // hidden too.
    fnd::DispatchQueue::main().async([weakSelf] {
        if (auto self = weakSelf.lock(); self && self->hud_)
            self->hud_->hide(true);
    });
}

void BaseViewController::initProgressSub()
{
    hudSub_ = MBProgressSub::create(view());
    hudSub_->setLabelText(kLoadingText);
    view()->addSubview(hudSub_);
}

void BaseViewController::startLoadingAnimationSub(std::string identifier)
{
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    // The block owns the identifier, since the caller's string may be gone when it runs. Showing
    // and hiding go through the same serial queue, so a show and a later hide made on one thread
    // arrive in that order.
    fnd::DispatchQueue::main().async([weakSelf, identifier = std::move(identifier)] {
        if (auto self = weakSelf.lock(); self && self->hudSub_)
            self->hudSub_->showWithIdentifer(identifier);
    });
}

void BaseViewController::hidLoadingAnimationSubWithTag(std::string identifier)
{
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    fnd::DispatchQueue::main().async([weakSelf, identifier = std::move(identifier)] {
        if (auto self = weakSelf.lock(); self && self->hudSub_)
            self->hudSub_->hidWithIdentifer(identifier);
    });
}

void BaseViewController::addFooter()
{
    auto footer = ui::RefreshFooter::create();
    if (table_)
        footer->attachToScrollView(table_);
    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    footer->onBeginRefreshing = [weakSelf](ui::RefreshView& refreshView) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The load is started before the delay is set, so the delay counts from the moment this
        // call returns.
        self->BdhDtmIShZYWTJbd();
        // The reference is only good during this callback. The delayed step keeps a weak pointer
        // instead, so a footer released in the meantime is left alone.
        std::weak_ptr<ui::View> weakView = refreshView.sharedView();
        fnd::RunLoop::main().performAfter(kFooterEndDelay, weakSelf, [weakSelf, weakView] {
            auto screen = weakSelf.lock();
            auto view = std::dynamic_pointer_cast<ui::RefreshView>(weakView.lock());
            // Ends through the virtual doneWithView(), which lets a screen add its own work at
            // that point.
            if (screen && view)
                screen->doneWithView(*view);
        });
    };
    footer_ = std::move(footer);
}

void BaseViewController::doneWithView(ui::RefreshView& view)
{
    view.endRefreshing();
}

void BaseViewController::BdhDtmIShZYWTJbd() { }

void BaseViewController::logAdds(const std::string& code)
{
    BehaviorRecord::logAdds(code);
}

int BaseViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 1;
}

int BaseViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return 0;
}

// With the row count of 0 above, the table has no cell to ask for; this serves screens that
// override the count but not the cell.
std::shared_ptr<ui::TableViewCell> BaseViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath&)
{
    static const std::string kCellIdentifier = "Cell";
    if (auto cell = tableView.dequeueReusableCell(kCellIdentifier))
        return cell;
    return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
}

// A measured height of 35.2 comes back as 35.2 on version 8 and as 36 on version 7, so a caller
// that needs whole points has to round up itself.
float BaseViewController::heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width)
{
    const gfx::Font font = gfx::Font::helvetica(fontSize);
    const auto measurer = gfx::TextMeasurer::current();
    // The version is read in single precision, so "7.1" itself falls on the older side.
    const auto version = static_cast<float>(fnd::Device::current().systemVersionNumber());
    if (static_cast<double>(version) >= 7.1) {
        // The bounding-rectangle call answers in fractions of a point.
        return static_cast<float>(measurer->measure(text, font, {width, gfx::LineBreakMode::WordWrap}).size.height);
    }
    // The older call answers in whole points.
    return static_cast<float>(std::ceil(measurer->measure(text, font, {width, gfx::LineBreakMode::WordWrap}).size.height));
}

// Text wider than 320 is wrapped before it is measured, so the result is the width of its widest
// line and not of the whole text on one line. A width of 83.4 comes back as 84.
float BaseViewController::widthForStringFontSize(const std::string& text, double fontSize)
{
    const auto measured = gfx::TextMeasurer::current()->measure(
        text, gfx::Font::helvetica(fontSize), {320, gfx::LineBreakMode::CharWrap});
    return static_cast<float>(std::ceil(measured.size.width));
}

gfx::Image BaseViewController::imageWithColor(gfx::Color color)
{
    // The leading "::" picks the free function; without it the name would find this method again
    // and the call would never end.
    return ::imageWithColor(color);
}

std::string BaseViewController::disPlayTimeLab(const std::string& text)
{
    // A service time text is "yyyy-MM-dd HH:mm:ss": anything shorter has no day and time to show.
    constexpr std::size_t kDateLength = 10;
    if (fnd::utf16Length(text) <= kDateLength)
        return text;
    const fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    // Both days are read back at midnight, so that the comparison below looks at the day alone and
    // ignores the time.
    const auto day = formatter.dateFromString(fnd::utf16Prefix(text, kDateLength) + " 00:00:00");
    const auto today = formatter.dateFromString(
        fnd::utf16Prefix(formatter.stringFromDate(fnd::Date::now()), kDateLength) + " 00:00:00");
    if (!day || !today)
        return text;
    // The text from unit 10 on begins with the space between date and time, and that space stays
    // in the result.
    if (*day == *today)
        return fnd::utf16SubstringFrom(text, kDateLength);
    // Units 0 to 4 hold the year and its dash, so five units from 5 on are the month, the dash and
    // the day.
    return fnd::utf16Substring(text, 5, 5);
}

// The QQ bind overlay.

void BaseViewController::BindQQNickName(std::string openid, std::string nickname)
{
    // Stored before the overlay appears, because its buttons read the members when tapped, long
    // after this call has returned.
    openid_ = std::move(openid);
    nickname_ = std::move(nickname);
    initBindView();
}

void BaseViewController::initBindView()
{
    const auto windows = ui::Application::shared().windows();
    if (windows.empty())
        return;
    const auto& window = windows.front();
    const gfx::Color grey = gfx::Color::fromRgb255(100, 100, 100);
    const gfx::Rect screen = ui::Screen::main().bounds();

    auto dim = ui::View::create({0, 0, screen.width(), screen.height()});
    dim->setBackgroundColor(gfx::Color::black());
    // The dimming is a view of its own beside the card: alpha also applies to subviews, so a card
    // placed inside it would turn translucent as well. Being added first, it lies under the card.
    dim->setAlpha(0.4);
    dim->setTag(kBindDimTag);
    window->addSubview(dim);

    auto card = ui::View::create({20, 160, 280, 170});
    card->setBackgroundColor(gfx::Color::white());
    card->setCornerRadius(8);
    card->setTag(kBindCardTag);
    window->addSubview(card);

    auto title = ui::Label::create({5, 10, 270, 30});
    title->setBackgroundColor(gfx::Color::clear());
    title->setText("亲爱的QQ用户，欢迎登录Corvana！");
    // Whole on one line of the card.
    title->setFont(gfx::Font::helveticaBold(15));
    title->setTextColor(grey);
    card->addSubview(title);

    // The rows of the card follow from each other: the title ends at 10 + 30 = 40, the line lies
    // at 50 and is 1 high, and the question starts at 56 and ends at 86. Moving one moves all
    // those below it.
    auto line = ui::View::create({5, bottom(*title) + 10, 270, 1});
    line->setBackgroundColor(grey);
    card->addSubview(line);

    auto question = ui::Label::create({5, bottom(*line) + 5, 270, 30});
    question->setBackgroundColor(gfx::Color::clear());
    question->setText("是否绑定已有Corvana账号");
    question->setFont(gfx::Font::helvetica(17));
    question->setTextColor(grey);
    card->addSubview(question);

    std::weak_ptr<BaseViewController> weakSelf = sharedBase();
    // Captures by reference, which is sound because it is called only within this method. The tap
    // handler it stores lives longer and so owns copies of the weak pointer and the action. The
    // buttons start at 96 and end at 136, inside the card's height of 170.
    auto makeButton = [&](const std::string& text, double x, std::function<void(BaseViewController&)> action) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {x, bottom(*question) + 10, 100, 40});
        if (auto image = Common::fileLoadPNGWithName("navBtn"))
            button->setBackgroundImage(*image, ui::ControlState::Normal);
        if (auto image = Common::fileLoadPNGWithName("navBtn_on"))
            button->setBackgroundImage(*image, ui::ControlState::Highlighted);
        button->setCornerRadius(5);
        button->setTitle(text, ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::helvetica(16));
        button->setTitleColor(gfx::Color::white(), ui::ControlState::Normal);
        button->addTarget(weakSelf, [weakSelf, action = std::move(action)](ui::Control&) {
            if (auto self = weakSelf.lock())
                action(*self);
        }, ui::ControlEvent::TouchUpInside);
        card->addSubview(button);
        return button;
    };
    auto bind = makeButton("绑定", 25, [](BaseViewController& self) { self.bindBtnClick(); });
    // The first button spans 25 to 125, so this one spans 155 to 255, which leaves 25 points on
    // either side of the 280-point card.
    makeButton("不用了", right(*bind) + 30, [](BaseViewController& self) { self.cancelBindClick(); });
}

// The screen keeps no pointer to the overlay, so this relies on the first window still being the
// one initBindView() used. Once the views are gone, a further call finds nothing and does nothing.
void BaseViewController::removeBindViews()
{
    const auto windows = ui::Application::shared().windows();
    if (windows.empty())
        return;
    for (int tag : {kBindDimTag, kBindCardTag}) {
        if (auto view = windows.front()->viewWithTag(tag))
            view->removeFromSuperview();
    }
}

void BaseViewController::bindBtnClick()
{
    // The overlay sits on the window, above the navigation controller's content, so it has to go
    // before the next screen is pushed or it would keep covering it.
    removeBindViews();
    auto bind = BindPhoneViewController::create();
    bind->setOpendID(openid_);
    bind->setNickName(nickname_);
    bind->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(bind, true);
}

namespace {

// One for every screen: the bind overlay is shown by one screen at a time. Never destroyed, so
// that no call outlives it at exit.
ServiceCall& bindCalls()
{
    static ServiceCall* calls = new ServiceCall();
    return *calls;
}

} // namespace

void BaseViewController::cancelBindClick()
{
    removeBindViews();
    // The call object is shared, so a registration started by another screen also stops this one
    // from starting a second. The overlay is closed in either case.
    if (bindCalls().running("qqRegister"))
        return;
    if (!hud_)
        initProgress();
    // The work receives its own copy of the openid and touches no member of the screen, which may
    // change or go away while the worker runs.
    bindCalls().start(
        *this, "qqRegister",
        [openid = openid_] {
            // The steps run in this order and stop at the first failure: sign-in is tried only
            // after registration has answered 1, and then both the positive result and the
            // session's own state must confirm it.
            return UserRequest::qqRegister(openid) == 1 && UserDataManager::userLoginWithQQ(openid) > 0
                && UserDataManager::sharedUserDataManager()->isLogin();
        },
        [](BaseViewController& screen, bool signedIn) {
            if (!signedIn) {
                // The placeholder of the unknown QQ account must not pass for a signed-in user.
                Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
                return;
            }
            // Sent before the screen's own hook, so the table reload there comes after the sign-in
            // has been announced.
            fnd::NotificationCenter::defaultCenter().post("UserDidLoginNotification");
            screen.didSignInFromBindOverlay();
        });
}

void BaseViewController::didSignInFromBindOverlay()
{
    if (table_)
        table_->reloadData();
}
