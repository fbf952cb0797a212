/*
 * Builds the error page of the resume: an icon, one or two lines of grey text and, for a network
 * failure, a retry button. The screen is a bare white view until setViewWithTitle() is called,
 * which sets up the bar, records the type and lays everything out in fixed points. From there
 * control leaves in one of two ways, both through the navigation stack: PopViewController() goes
 * to the root, retryEvent() to the screen beneath.
 */
#include "resume/ResumeTipsViewController.h"

#include "core/CommonBackBtn.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace {

// y on iOS 7 and later: the page sits 64 points lower, below the bar.
double tipsY(double beforeSeven)
{
    // tipsY(66) gives 130 on iOS 7 and 66 on iOS 6, so the layout below is written once, in the
    // older coordinates.
    return fnd::Device::current().systemVersionNumber() >= 7 ? beforeSeven + 64 : beforeSeven;
}

} // namespace

std::shared_ptr<ResumeTipsViewController> ResumeTipsViewController::create()
{
    return std::make_shared<ResumeTipsViewController>();
}

void ResumeTipsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
}

void ResumeTipsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void ResumeTipsViewController::setViewWithTitle(const std::string& title, int errorType)
{
    initNavBarWithTitle(title);
    errorType_ = errorType;
    // Exactly 1 is the network page. Any other number, 0 included, takes the server text and
    // returns before the button is made, so retryBtn_ keeps its earlier value, null on a new page.
    const bool network = errorType == kNetworkErrorType;
    iconView_ = ui::ImageView::create({ network ? 125.0 : 120.0, tipsY(66), 61.5, 61.5 });
    iconView_->setImage(Common::packagePicture("ico_errhead123x123"));
    view()->addSubview(iconView_);
    if (!network) {
        addTipText("该页面无法显示，找不到服务器~", 50, tipsY(146), 222);
        return;
    }
    addTipText("网络连接发生错误", 100, tipsY(146), 192);
    addTipText("此页面操作没有完成，请重试", 60, tipsY(172), 260);
    retryBtn_ = ui::Button::create(ui::ButtonType::Custom, { 90, tipsY(210), 140, 44 });
    // The insets of 10 keep the corners unstretched while the middle fills the 140 by 44 button.
    // Without the picture the button still works, with its title alone.
    if (auto background = Common::fileLoadPNGWithName("btn_blue")) {
        const gfx::Image stretched = background->resizable({ 10, 10, 10, 10 });
        retryBtn_->setBackgroundImage(stretched, ui::ControlState::Normal);
        retryBtn_->setBackgroundImage(stretched, ui::ControlState::Highlighted);
    }
    retryBtn_->setTitle(std::string("重试"));
    retryBtn_->setTitleColor(gfx::Color::white());
    retryBtn_->titleLabel()->setFont(gfx::Font::helvetica(16));
    // The page owns the button and the button owns this closure, so a strong pointer here would be
    // a cycle that keeps the page alive.
    std::weak_ptr<ResumeTipsViewController> weakSelf
        = std::static_pointer_cast<ResumeTipsViewController>(sharedBase());
    retryBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto page = weakSelf.lock())
            page->retryEvent();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(retryBtn_);
}

void ResumeTipsViewController::initNavBarWithTitle(const std::string& title)
{
    setTitle(title);
    initNavBar();
    setBackBtmTitle("首页");
}

void ResumeTipsViewController::PopViewController()
{
    if (auto navigation = navigationController())
        navigation->popToRootViewController(true);
}

void ResumeTipsViewController::retryEvent()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The stack runs from the root upwards, so the element before this page is the screen directly
    // below it: in [home, list, tips] the pop goes to list.
    const auto& stack = navigation->viewControllers();
    const auto self = std::find(stack.begin(), stack.end(), sharedController());
    // A page that is not in the stack, or is its root, has nothing below it, and stepping back
    // from begin() would be out of range.
    if (self == stack.end() || self == stack.begin())
        return;
    navigation->popToViewController(*(self - 1), true);
}

std::shared_ptr<ui::Label> ResumeTipsViewController::addTipText(const std::string& text, double x, double y,
                                                               double width)
{
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(gfx::Font::helvetica(15));
    label->setTextColor(gfx::Color::gray());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setBackgroundColor(gfx::Color::clear());
    // The label shrinks to its text, with the given width and 30 points as upper limits: a text
    // measured at 280 by 18 with a width of 222 gets a frame of 222 by 18. A shorter text
    // therefore starts at x and is not centred in the full width.
    const gfx::Size fits = label->sizeThatFits({ width, 30 });
    label->setFrame({ x, y, std::min(fits.width, width), std::min(fits.height, 30.0) });
    view()->addSubview(label);
    return label;
}
