/*
 * Lets the student pick a region and subscribe to its career talks. The opener may preset the name
 * and code, which viewDidLoad puts on the city button; the setters do not touch the button, so
 * they must run before the view loads. A pick in the city picker comes back through
 * setSelectCityWithNar, which replaces name, code and button title together. subBtnClick sends the
 * code on a worker, and only a successful answer leads, through its alert, back to the previous
 * screen.
 */
#include "campus/JobTypeSubCityViewController.h"

#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "search/CityPageViewController.h"
#include "service/JobTypeRequest.h"

namespace {

// Top of the first row; the others are stacked from it. The label spans 84 to 118, the city button
// 128 to 162 and the confirm button 182 to 212, so changing this value moves all three.
constexpr double kJobTypeSubCityTop = 84;

std::optional<gfx::Image> jobTypeSubCityPicture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

} // namespace

std::shared_ptr<JobTypeSubCityViewController> JobTypeSubCityViewController::create()
{
    return std::make_shared<JobTypeSubCityViewController>();
}

JobTypeSubCityViewController::JobTypeSubCityViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

JobTypeSubCityViewController::~JobTypeSubCityViewController() = default;

void JobTypeSubCityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("宣讲会关注"));
    view()->setBackgroundColor(gfx::Color::white());
    initProgress();
    initCareBody();
}

void JobTypeSubCityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void JobTypeSubCityViewController::initCareBody()
{
    auto label = ui::Label::create({ 25, kJobTypeSubCityTop, 270, 34 });
    label->setText(std::string("选择您所关注宣讲会的地区："));
    label->setFont(gfx::Font::helvetica(14));
    label->setBackgroundColor(gfx::Color::clear());
    view()->addSubview(label);

    // The screen owns the buttons and the buttons own their handlers, so a strong pointer in a
    // handler would form a cycle and the screen would never be freed. shared_from_this also needs
    // an existing shared owner, which is why this runs from viewDidLoad and not from the
    // constructor.
    std::weak_ptr<JobTypeSubCityViewController> weakSelf
        = std::static_pointer_cast<JobTypeSubCityViewController>(shared_from_this());
    cityBtn_ = ui::Button::create(ui::ButtonType::System, { 25, label->frame().maxY() + 10, 270, 34 });
    cityBtn_->setBackgroundImage(jobTypeSubCityPicture("btnbg_sytle03"));
    cityBtn_->setTitleColor(gfx::Color::fromRgb255(85, 85, 85));
    cityBtn_->setTitle(careCityName_);
    cityBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->SelectCity();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(cityBtn_);

    subBtn_ = ui::Button::create(ui::ButtonType::Custom, { 100, cityBtn_->frame().maxY() + 20, 120, 30 });
    subBtn_->setBackgroundImage(jobTypeSubCityPicture("navBtn"));
    subBtn_->setTitle(std::string("确认关注"));
    subBtn_->setTitleColor(gfx::Color::white());
    subBtn_->titleLabel()->setFont(gfx::Font::helveticaBold(15));
    subBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->subBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(subBtn_);
}

void JobTypeSubCityViewController::SelectCity() { selectCityButtonEvent(); }

void JobTypeSubCityViewController::selectCityButtonEvent()
{
    auto picker = CityPageViewController::create();
    picker->setIsUserCity(true);
    // The picker reports its choice through this delegate, in setSelectCityWithNar.
    picker->setTouchdelegate(std::static_pointer_cast<JobTypeSubCityViewController>(shared_from_this()));
    picker->setIsSelectLevel(false);
    picker->setCitytype(2);
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(picker, true);
}

// A field that is missing or null becomes an empty string, so an old name is never left beside a
// new code. The button is checked because the call may come before the view has loaded.
void JobTypeSubCityViewController::setSelectCityWithNar(const fnd::Value& city)
{
    const auto* name = fnd::member(city, "cityName");
    const auto* code = fnd::member(city, "cityCode");
    careCityName_ = name && !name->is_null() ? fnd::stringValue(*name) : std::string();
    cityCode_ = code && !code->is_null() ? fnd::stringValue(*code) : std::string();
    if (cityBtn_)
        cityBtn_->setTitle(careCityName_);
}

void JobTypeSubCityViewController::subBtnClick()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // Nothing is sent without a user id, or while an earlier subscription is still running.
    if (!userId || userId->empty() || calls_->running("subscribe"))
        return;
    subBtn_->setEnabled(false);
    calls_->start(
        *this, "subscribe",
        [userId = *userId, code = cityCode_] { return JobTypeRequest::collectJobTypeTypeCityCode(userId, 0, code); },
        [](JobTypeSubCityViewController& screen, long long result) {
            // Done before the result is looked at, so the button works again after success and
            // failure alike.
            screen.subBtn_->setEnabled(true);
            // Zero means subscribed. The failure alert gets no delegate, so closing it leaves the
            // student here to try again, whereas the success alert reports to
            // alertViewClickedButtonAtIndex and closes the screen.
            if (result != 0) {
                ui::AlertView::create("提示", "订阅失败！", {}, std::string("确定"))->show();
                return;
            }
            auto alert = ui::AlertView::create("提示", "订阅成功！", {}, std::string("确定"));
            alert->setDelegate(std::static_pointer_cast<ui::AlertViewDelegate>(screen.sharedBase()));
            alert->show();
        });
}

void JobTypeSubCityViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex != 0)
        return;
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
