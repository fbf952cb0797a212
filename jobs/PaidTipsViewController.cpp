/*
 * Shows a notice with one button and decides, from a fresh look at the posting, which screen
 * follows. The button starts a call that loads the posting on a worker and reduces it there to a
 * yes or no: does its expiry lie ahead? The answer comes back to the screen, which pushes either
 * the detail or the list. Both ways carry the same job id, so it has to be set before the button
 * is pressed. The spinner covers the view while the call runs, and a second press in that time
 * does nothing.
 */
#include "jobs/PaidTipsViewController.h"

#include "core/Common.h"
#include "jobs/JobDetailViewController.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "search/AdvancedJobsViewController.h"
#include "service/JobRequest.h"

namespace {

constexpr double kNoticeFullScreenHeight = 568;
constexpr double kNoticeRaise = 60;
constexpr std::size_t kNoticeDateOnlyLimit = 11;

std::shared_ptr<ui::Label> noticeLine(ui::View& parent, double y, const std::string& text)
{
    auto label = ui::Label::create({ 0, y, 320, 20 });
    label->setFont(gfx::Font::helvetica(15));
    label->setTextColor(gfx::Color::fromRgb255(128, 128, 128));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(text);
    parent.addSubview(label);
    return label;
}

} // namespace

std::shared_ptr<PaidTipsViewController> PaidTipsViewController::create()
{
    return std::make_shared<PaidTipsViewController>();
}

PaidTipsViewController::PaidTipsViewController() = default;
PaidTipsViewController::~PaidTipsViewController() = default;

// Works on its argument alone, which lets retryEvent() run it on the worker without touching the
// screen.
bool PaidTipsViewController::expiresLater(const std::optional<fnd::Value>& detail)
{
    if (!detail)
        return false;
    const auto* expireTime = fnd::member(*detail, "expireTime");
    if (!expireTime || !expireTime->is_string())
        return false;
    const auto& text = expireTime->get_ref<const std::string&>();
    // A plain "yyyy-MM-dd" is 10 units long and falls under the limit of 11; "yyyy-MM-dd HH:mm:ss"
    // is 19 and takes the full pattern.
    const char* format = fnd::utf16Length(text) < kNoticeDateOnlyLimit ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss";
    const auto expiry = fnd::DateFormatter(format).dateFromString(text);
    // An expiry equal to the present moment already counts as past.
    return expiry && *expiry > fnd::Date::now();
}

void PaidTipsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("高薪职位");
    setTitle(std::string("高薪查看用户提醒"));
    // The bar shows no title text.
    navigationItem().setTitleView(ui::View::create({ 0, 0, 0, 0 }));
    auto& root = *view();
    root.setBackgroundColor(gfx::Color::white());

    // At a height of exactly 568 the lines stand at 180 and 205 and the button at 250; at any
    // other height all three move up by 60, to 120, 145 and 190.
    const double raise = ui::Screen::main().bounds().height() == kNoticeFullScreenHeight ? 0 : kNoticeRaise;
    noticeLine(root, 180 - raise, "查看本条信息需要付费1元，");
    noticeLine(root, 205 - raise, "现在可以享受短期免费服务");
    retryBtn_ = ui::Button::create(ui::ButtonType::Custom, { 90, 250 - raise, 140, 44 });
    retryBtn_->setTitle(std::string("免费查看"));
    retryBtn_->setTitleColor(gfx::Color::white());
    retryBtn_->titleLabel()->setFont(gfx::Font::helvetica(16));
    if (auto picture = Common::packagePicture("btn_blue"))
        retryBtn_->setBackgroundImage(picture->resizable({ 10, 10, 10, 10 }));
    // The screen holds the button and the button holds this handler, so a strong reference here
    // would keep the screen alive for good.
    std::weak_ptr<PaidTipsViewController> weakSelf = std::static_pointer_cast<PaidTipsViewController>(sharedBase());
    retryBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->retryEvent();
    }, ui::ControlEvent::TouchUpInside);
    root.addSubview(retryBtn_);

    searchActivityIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    searchActivityIndicator_->setFrame(root.bounds());
    searchActivityIndicator_->setColor(gfx::Color::fromRgb255(255, 0, 0));
    searchActivityIndicator_->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235, 0.8));
    // Keeps the cover out of sight until retryEvent() starts it, though it is added last and fills
    // the view.
    searchActivityIndicator_->setHidesWhenStopped(true);
    root.addSubview(searchActivityIndicator_);
}

void PaidTipsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PaidTipsViewController::retryEvent()
{
    if (calls_.running("detail"))
        return;
    const auto spinner = ServiceCall::Overlay::custom(
        "spinner",
        [](BaseViewController& screen) {
            // The cast holds because the call is started with this very screen; the indicator is
            // null until the view has loaded.
            if (auto& indicator = static_cast<PaidTipsViewController&>(screen).searchActivityIndicator_) {
                screen.view()->bringSubviewToFront(indicator.get());
                indicator->startAnimating();
            }
        },
        [](BaseViewController& screen) {
            if (auto& indicator = static_cast<PaidTipsViewController&>(screen).searchActivityIndicator_)
                indicator->stopAnimating();
        });
    // The id is copied for the worker, so a later setJobId() cannot change it under the running
    // call.
    calls_.start(
        *this, "detail", [jobId = jobId_] { return expiresLater(JobRequest::getJobDetails(jobId)); },
        [](PaidTipsViewController& screen, bool later) {
            if (later)
                screen.pushJobDetail();
            else
                screen.alertExp();
        },
        spinner);
}

void PaidTipsViewController::pushJobDetail()
{
    auto detail = JobDetailViewController::create();
    detail->setJobId(jobId_);
    detail->setNavigationTitle("高薪职位");
    push(detail);
}

void PaidTipsViewController::alertExp()
{
    auto list = AdvancedJobsViewController::create();
    list->setPendingJobId(jobId_);
    push(list);
}

void PaidTipsViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The flag takes effect with the push, so it is set first.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
