#include "company/EntDetailViewController.h"

#include "account/UserLoginViewController.h"
#include "company/CompanyScreens.h"
#include "company/EntJobListViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "home/HomeReplies.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "views/JobCommentCell.h"

namespace {

constexpr const char* kSubscribe = "订阅";
constexpr const char* kSubscribed = "已订阅";
const gfx::Color kEntDetailTextGrey = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kStripGrey = gfx::Color::fromRgb255(248, 248, 248);

std::optional<std::string> entDetailUserId() { return UserDataManager::sharedUserDataManager()->getUserId(); }

double descriptionHeight(const std::string& text)
{
    return BaseViewController::heightForStringFontSizeAndWidth(text, 13, 310);
}

} // namespace

std::shared_ptr<EntDetailViewController> EntDetailViewController::create()
{
    return std::make_shared<EntDetailViewController>();
}

EntDetailViewController::EntDetailViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

EntDetailViewController::~EntDetailViewController() = default;

std::string EntDetailViewController::badgeText(const std::vector<fnd::Value>& unread, int row)
{
    std::string text;
    for (const auto& item : unread) {
        const auto* subType = fnd::member(item, "subType");
        const auto* count = fnd::member(item, "msgCnt");
        if (!subType || !count || fnd::intValue(*subType) != row + 1)
            continue;
        const auto value = fnd::intValue(*count);
        if (value > 0)
            text = std::to_string(value);
    }
    return text;
}

void EntDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    initScrollView();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    scroll()->setFrame({0, top, bounds.width(), bounds.height() - top});
    setTitle(std::string("企业详情"));
    initRightNavBtm();
    setRightNavBtmTitle(kSubscribe);

    headImage_ = ui::ImageView::create(gfx::Rect{0, 0, 320, kHeadHeight});
    headImage_->setClipsToBounds(true);
    scroll()->addSubview(headImage_);

    entTextContent_ = ui::TextView::create({10, kTextTop, 310, kTextHeight});
    entTextContent_->setEditable(false);
    entTextContent_->setScrollEnabled(false);
    entTextContent_->setFont(gfx::Font::helvetica(13));
    entTextContent_->setTextColor(kEntDetailTextGrey);
    entTextContent_->setBackgroundColor(gfx::Color::clear());
    scroll()->addSubview(entTextContent_);

    initTableView();
    table()->removeFromSuperview();
    table()->setFrame({0, kTextTop + kTextHeight, 320, 4 * kRowHeight});
    table()->setScrollEnabled(false);
    table()->setBackgroundColor(gfx::Color::white());
    scroll()->addSubview(table());
    setContentHeightToTable();

    view()->setBackgroundColor(gfx::Color::white());
    initProgress();
}

void EntDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    sendDetail(true);
}

void EntDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController())
        calls_->cancelAll();
}

void EntDetailViewController::BdhDtmIShZYWTJbd() { sendDetail(true); }

void EntDetailViewController::sendDetail(bool withOverlay)
{
    const fnd::Value parameters{{"entId", entID_}, {"userId", entDetailUserId().value_or("")}};
    calls_->start(
        *this, "detail", [parameters] { return RequestCall::send("/partTime/entDetail", parameters); },
        [](EntDetailViewController& screen, RequestCall::Outcome outcome) {
            if (CompanyScreens::showFailure(outcome))
                return;
            if (outcome.succeeded())
                screen.handleDetail(outcome.data);
        },
        withOverlay ? ServiceCall::Overlay::hud() : ServiceCall::Overlay::none());
}

void EntDetailViewController::handleDetail(const fnd::Value& data)
{
    const auto picture = CompanyScreens::pictureAddress(data, "descriptionUrl");
    ui::ImageLoader::cancelImageLoad(*headImage_);
    headImage_->setImage(std::nullopt);
    if (!picture.empty())
        ui::ImageLoader::setImageWithURL(headImage_, picture);

    std::optional<std::string> description;
    if (const auto* value = fnd::member(data, "entDescrption"); value && !value->is_null())
        description = fnd::stringValue(*value);
    entTextContent_->setText(description.value_or(""));
    if (flag_ == 0) {
        layoutDescription(description);
        flag_ = 1;
    }

    const auto* issub = fnd::member(data, "issub");
    if (issub && fnd::intValue(*issub) == 1) {
        setRightNavBtmTitle(kSubscribed);
        if (entDetailUserId())
            CheckUnreadMessage();
    } else {
        setRightNavBtmTitle(kSubscribe);
        table()->reloadData();
    }
}

void EntDetailViewController::layoutDescription(const std::optional<std::string>& description)
{
    if (description && description->empty()) {
        // No description: the rows follow the picture, over the empty box.
        table()->setFrame({0, kHeadHeight, 320, table()->frame().height()});
        setContentHeightToTable();
        return;
    }
    const double buttonTop = kTextTop + kTextHeight + 10;
    moreBtn_ = ui::Button::create(ui::ButtonType::Custom, {110, buttonTop, 100, 30});
    moreBtn_->setTitle(std::string("查看更多"));
    moreBtn_->setTitleColor(kEntDetailTextGrey);
    moreBtn_->titleLabel()->setFont(gfx::Font::helvetica(13));
    if (auto background = Common::fileLoadPNGWithName("btnbg_sytle03"))
        moreBtn_->setBackgroundImage(*background);
    std::weak_ptr<EntDetailViewController> weakSelf =
        std::static_pointer_cast<EntDetailViewController>(sharedBase());
    moreBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->moreBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    // A short text keeps the button's place, empty.
    if (descriptionHeight(description.value_or("")) > 50)
        scroll()->addSubview(moreBtn_);

    const double stripTop = buttonTop + 30 + 15;
    shadowView_ = ui::ImageView::create(gfx::Rect{0, stripTop, 320, 20});
    shadowView_->setBackgroundColor(kStripGrey);
    scroll()->addSubview(shadowView_);
    table()->setFrame({0, stripTop + 20, 320, table()->frame().height()});
    setContentHeightToTable();
}

void EntDetailViewController::setContentHeightToTable()
{
    const auto frame = table()->frame();
    scroll()->setContentSize({320, frame.y() + frame.height()});
}

void EntDetailViewController::moreBtnClick()
{
    flag_ = 1;
    const double height = descriptionHeight(entTextContent_->text()) + 30;
    if (height > kTextHeight) {
        const auto box = entTextContent_->frame();
        entTextContent_->setFrame({box.x(), box.y(), box.width(), height});
        if (moreBtn_)
            moreBtn_->removeFromSuperview();
        const double stripTop = box.y() + height + 5;
        if (shadowView_)
            shadowView_->setFrame({0, stripTop, 320, 15});
        table()->setFrame({0, stripTop + 15, 320, table()->frame().height()});
    }
    setContentHeightToTable();
}

void EntDetailViewController::CheckUnreadMessage()
{
    const fnd::Value parameters{{"entId", entID_}, {"userId", entDetailUserId().value_or("")}};
    calls_->start(
        *this, "counters", [parameters] { return RequestCall::send("/like/entMsgCnt", parameters); },
        [](EntDetailViewController& screen, RequestCall::Outcome outcome) {
            if (CompanyScreens::showFailure(outcome) || !outcome.succeeded())
                return;
            screen.unReadList_.clear();
            if (const auto* messages = fnd::member(outcome.data, "messages"); messages && messages->is_array())
                screen.unReadList_.assign(messages->begin(), messages->end());
            screen.table()->reloadData();
        },
        ServiceCall::Overlay::none());
}

std::string EntDetailViewController::rightTitle() const
{
    return rightNavItem() ? rightNavItem()->title().value_or("") : std::string();
}

void EntDetailViewController::rightNavItemClicked()
{
    if (!entDetailUserId()) {
        flag_ = 1;
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        signIn->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController())
            navigation->pushViewController(signIn, true);
        return;
    }
    subscribe(rightTitle() != kSubscribe);
}

void EntDetailViewController::subscribe(bool cancel)
{
    if (calls_->running("subscribe"))
        return;
    rightNavItem()->setEnabled(false);
    const auto entId = entID_;
    const auto user = entDetailUserId().value_or("");
    calls_->start(
        *this, "subscribe",
        [entId, user, cancel] {
            return cancel ? JobRequest::BookEntCancelUserID(entId, user) : JobRequest::BookEntUserID(entId, user);
        },
        [cancel](EntDetailViewController& screen, long long result) {
            screen.rightNavItem()->setEnabled(true);
            if (result == 1) {
                screen.setRightNavBtmTitle(cancel ? kSubscribe : kSubscribed);
                ui::AlertView::create("提示", cancel ? "取消订阅成功！" : "订阅成功！",
                                      std::static_pointer_cast<ui::AlertViewDelegate>(screen.sharedBase()),
                                      std::string("确定"))
                    ->show();
            } else {
                Common::alerViewTip(cancel ? "取消订阅失败！" : "订阅失败！");
            }
        });
}

void EntDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex != 0)
        return;
    unReadList_.clear();
    flag_ = 1;
    sendDetail(false);
}

int EntDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(kSectionTitles.size());
}

std::shared_ptr<ui::TableViewCell> EntDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = JobCommentCell::create(std::string(kCellIdentifier));
        cell->setFrame({0, 0, 320, kRowHeight});
        cell->contentView()->setFrame({0, 0, 320, kRowHeight});
        auto head = cell->headImageView();
        head->setFrame({15, 10, 40, 40});
        head->setCornerRadius(0);
        cell->commentLab()->setFrame({65, 0, 200, kRowHeight});
        cell->commentLab()->setFont(gfx::Font::helvetica(16));
        cell->commentLab()->setNumberOfLines(1);
        cell->contentLab()->setHidden(true);
        cell->timeLab()->setHidden(true);

        auto arrow = ui::ImageView::create(gfx::Rect{296, 23, 10, 15});
        if (auto picture = Common::fileLoadPNGWithName("icon_jiantou"))
            arrow->setImage(*picture);
        cell->contentView()->addSubview(arrow);
        auto line = ui::View::create({15, 59, 290, 1});
        line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
        cell->contentView()->addSubview(line);

        const auto icon = head->frame();
        auto badge = ui::Label::create({icon.x() + icon.width() - 8, icon.y() - 6, 15, 15});
        badge->setTag(kBadgeTag);
        badge->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 0));
        badge->setCornerRadius(7);
        badge->setClipsToBounds(true);
        badge->setTextColor(gfx::Color::white());
        badge->setFont(gfx::Font::helvetica(11));
        badge->setTextAlignment(gfx::TextAlignment::Center);
        badge->setUserInteractionEnabled(false);
        cell->contentView()->addSubview(badge);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= kSectionTitles.size())
        return cell;
    cell->commentLab()->setText(kSectionTitles.at(row));
    if (auto head = cell->headImageView()) {
        auto picture = Common::fileLoadPNGWithName(kSectionIcons.at(row));
        head->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
    }
    auto badge = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kBadgeTag));
    const auto count = badgeText(unReadList_, indexPath.row);
    badge->setText(count);
    badge->setHidden(count.empty());
    return cell;
}

double EntDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

void EntDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    flag_ = 1;
    auto list = EntJobListViewController::create();
    list->setEntID(entID_);
    list->setType(indexPath.row);
    list->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(list, true);
}
