#include "resume/MyPageListViewController.h"

#include "account/IndividualCenterCell.h"
#include "account/UpgradeViewController.h"
#include "account/WhoSeeMeVC.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "resume/SumeWebView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/MemberPopupView.h"

#include <string>

namespace {
constexpr const char* kCountMethod = "/resume/unreadCount";
constexpr int kMyPageListCountTag = 0;
constexpr const char* kMyPageListCellIdentifier = "individualcell";
constexpr const char* kMyPageListTierKind = "tier";
} // namespace

std::shared_ptr<MyPageListViewController> MyPageListViewController::create()
{
    return std::make_shared<MyPageListViewController>();
}

void MyPageListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("我的简历"));
    initTableView();
    table()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));

    dot_ = ui::Button::create(ui::ButtonType::System, {127, 160, 20, 20});
    dot_->setBackgroundColor(gfx::Color::clear());
    if (auto badge = Common::fileLoadPNGWithName("icon_systemnote_reddot"))
        dot_->setBackgroundImage(*badge, ui::ControlState::Normal);
    dot_->setTitleColor(gfx::Color::white(), ui::ControlState::Normal);
    dot_->titleLabel()->setFont(gfx::Font::helvetica(13));
    dot_->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    dot_->setUserInteractionEnabled(false);
    dot_->setHidden(true);
    table()->addSubview(dot_);
    initProgress();
}

void MyPageListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void MyPageListViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    getUpdateNum();
}

void MyPageListViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // A count for a hub no one sees is asked again on its next appearance.
    if (countRequest_) {
        countRequest_->cancel();
        countRequest_.reset();
    }
    if (isMovingFromParentViewController())
        calls_.cancelAll();
}

void MyPageListViewController::getUpdateNum()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    const auto parameter = Common::desEncryptionParma({{"userId", userId}});
    if (countRequest_)
        countRequest_->cancel();
    countRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kMyPageListCountTag, kCountMethod);
    countBody_ = RequestEnvelope::body(kCountMethod, parameter);
    countRequest_->startAsynchronous();
}

void MyPageListViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != countRequest_)
        return;
    countRequest_.reset();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(countBody_), request->responseData().size());
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), kCountMethod);
    if (!reply.succeeded())
        return;
    const auto* count = fnd::member(reply.data, "unreadCount");
    const long long unread = count ? fnd::intValue(*count) : 0;
    dot_->setHidden(unread < 1);
    if (unread >= 1)
        dot_->setTitle(std::to_string(unread), ui::ControlState::Normal);
}

void MyPageListViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request == countRequest_)
        countRequest_.reset();
}

int MyPageListViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int MyPageListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

double MyPageListViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return section == kResumeSection ? 84 : 20;
}

double MyPageListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 44;
}

std::shared_ptr<ui::TableViewCell> MyPageListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<IndividualCenterCell>(tableView.dequeueReusableCell(kMyPageListCellIdentifier));
    if (!cell)
        cell = std::make_shared<IndividualCenterCell>(ui::TableViewCellStyle::Default,
                                                      std::string(kMyPageListCellIdentifier));
    const bool resume = indexPath.section == kResumeSection;
    cell->fill(resume ? "icon_myresume" : "icon_whoseeme", resume ? "个人简历" : "谁看过我",
               cell->lineImg()->frame());
    cell->lineImg()->setHidden(true);
    return cell;
}

void MyPageListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == kResumeSection) {
        openWebResume();
        return;
    }
    askTier([](MyPageListViewController& self, long long tier) {
        if (tier == kGoldTier)
            self.pushScreen(WhoSeeMeVC::create());
        else
            self.showMemberPopup();
    });
}

void MyPageListViewController::openWebResume()
{
    auto page = SumeWebView::create();
    page->setPopBack([](bool) {});
    page->setUrlWithFlagsOff(AppConfig::webRoot() + "/resume/mynewresume");
    pushScreen(page);
}

void MyPageListViewController::askTier(void (*apply)(MyPageListViewController& self, long long tier))
{
    if (calls_.running(kMyPageListTierKind))
        return;
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    calls_.start(
        *this, kMyPageListTierKind, [userId] { return UserDataManager::sharedUserDataManager()->getVipState(userId); },
        [apply](MyPageListViewController& self, long long tier) {
            if (tier == kTierUnknown)
                Common::alerViewTip(RequestCall::kNetworkErrorText);
            else
                apply(self, tier);
        });
}

void MyPageListViewController::showMemberPopup()
{
    if (checkbgview_)
        return;
    std::weak_ptr<MyPageListViewController> weakSelf
        = std::static_pointer_cast<MyPageListViewController>(sharedBase());
    checkbgview_ = MemberPopupView::show(
        *view(),
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->joinVIPClick();
        },
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->cancelBtnClick();
        },
        MemberPopupView::kWhoSeeMe);
}

void MyPageListViewController::joinVIPClick()
{
    askTier([](MyPageListViewController& self, long long tier) {
        if (tier == kGoldTier) {
            self.cancelBtnClick();
            self.pushScreen(WhoSeeMeVC::create());
        } else {
            self.pushScreen(UpgradeViewController::create());
        }
    });
}

void MyPageListViewController::cancelBtnClick()
{
    if (calls_.running(kMyPageListTierKind))
        return;
    MemberPopupView::remove(*view(), checkbgview_);
    checkbgview_.reset();
}

void MyPageListViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}
