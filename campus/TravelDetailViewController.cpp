/*
 * Loads one travel job, builds a scrolling page from the reply and handles the three actions on
 * it. viewDidLoad prepares the navigation bar and the scroll view and sends the load;
 * requestFinished stores the job and its two flags, and initViewBody lays the body out from them.
 * The phone, praise and favourite actions first pass signedInOrSignIn. Praise and favourite then
 * go through calls_, whose answers update the flags, the count and the buttons. While such a call
 * runs, its own button is disabled, so the state it started from still holds when the answer
 * comes.
 */
#include "campus/TravelDetailViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "jobs/PostingContent.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr int kTravelDetailTag = 0;
constexpr const char* kTravelCollectKind = "collect";
constexpr const char* kTravelPraiseKind = "praise";
// Sent only when a favourite is withdrawn; the call that adds one takes no type.
constexpr const char* kTravelFavouriteType = "9";
constexpr const char* kTravelPraiseType = "3";

const gfx::Color kTravelNameColour = gfx::Color::fromRgb255(63, 191, 190);
const gfx::Color kTravelCaptionGrey = gfx::Color::fromRgb255(153, 153, 153);
const gfx::Color kTravelValueGrey = gfx::Color::fromRgb255(85, 85, 85);

// Caption and job key of the information rows, top to bottom.
constexpr std::pair<const char*, const char*> kTravelRows[] = {
    { "举办地区：", "regionName" }, { "举办地址：", "address" }, { "联系人：", "contractor" },
    { "电话：", "phone" },          { "邮箱：", "email" },       { "QQ：", "qq" },
};

UserDataManager& travelSession() { return *UserDataManager::sharedUserDataManager(); }

// With `lines` 0 the label wraps to as many lines as its frame has room for, so callers measure
// the text first; with 1 it keeps the default break mode.
std::shared_ptr<ui::Label> travelLabel(ui::View& parent, const gfx::Rect& frame, std::string text, double size,
                                       gfx::Color colour, int lines = 0)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setFont(gfx::Font::helvetica(size));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(lines);
    if (lines != 1)
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    parent.addSubview(label);
    return label;
}

// The line is 1 point high; callers add that 1 when they place what follows.
void travelLine(ui::View& parent, double y, double width, gfx::Color colour)
{
    auto line = ui::View::create({ 15, y, width, 1 });
    line->setBackgroundColor(colour);
    parent.addSubview(line);
}

// The outer 10 points on each side keep their size and only the middle stretches, so the corners
// stay sharp on a 120 by 34 button. A missing picture gives nothing, and the button then has no
// background.
std::optional<gfx::Image> travelButtonBackground(std::string_view name)
{
    auto picture = Common::packagePicture(name);
    if (!picture)
        return std::nullopt;
    return picture->resizable({ 10, 10, 10, 10 });
}

} // namespace

std::shared_ptr<TravelDetailViewController> TravelDetailViewController::create()
{
    return std::make_shared<TravelDetailViewController>();
}

TravelDetailViewController::TravelDetailViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

// Defined here because the header only declares TaggedRequests and ServiceCall, and unique_ptr
// needs the complete types to delete them.
TravelDetailViewController::~TravelDetailViewController() = default;

std::shared_ptr<TravelDetailViewController> TravelDetailViewController::self()
{
    return std::static_pointer_cast<TravelDetailViewController>(sharedBase());
}

std::optional<std::string> TravelDetailViewController::phoneAddress(std::string_view phone)
{
    return PostingContent::telAddress(phone, "telprompt://");
}

void TravelDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    view()->setBackgroundColor(gfx::Color::white());
    // The right item has to exist before updateCollectItem, which returns at once without it. As
    // loaded_ is still false here, the item starts out disabled.
    initRightNavBtm();
    setRightNavBtmTitle("收藏");
    updateCollectItem();
    initScrollView();
    // From system version 7 on, a view reaches up beneath the bars, so the page starts 64 points
    // down; before that it starts at 0.
    const bool seven = fnd::Device::current().systemVersionNumber() >= 7;
    const double top = seven ? 64 : 0;
    const double height = ui::Screen::main().bounds().height();
    scroll()->setFrame({ 0, top, 320, height - top - 64 });
    scroll()->setShowsVerticalScrollIndicator(false);
    initProgress();
    BdhDtmIShZYWTJbd();
}

void TravelDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void TravelDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Pushing the sign-in screen also makes this one disappear, but does not remove it from its
    // parent, so running calls go on. Only leaving for good cancels them.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    calls_->cancelAll();
}

void TravelDetailViewController::BdhDtmIShZYWTJbd()
{
    // A repeated load drops the earlier one, so two replies cannot both rebuild the page.
    requests_->cancelAll();
    startLoadingAnimation();
    // A signed-out user is sent as an empty userId, not as a missing key.
    const fnd::Value parameters { { "id", travelJobID_ }, { "userId", travelSession().getUserId().value_or("") } };
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kTravelDetailTag, kDetailMethod,
                    parameters);
}

void TravelDetailViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, true))
        return;
    // Ended before the reply is judged, so that a refused reply does not leave the animation
    // running. In that case the old job, flags and loaded_ stay as they were.
    endLoadingAnimation();
    const auto judged = judgeReply(false, request->responseString(), kDetailMethod);
    if (!judged.succeeded() || !judged.data.is_object())
        return;
    resultDic_ = judged.data;
    // The two flags are read from the body of the reply, not from the job record in judged.data. A
    // missing or null flag counts as 0.
    const fnd::Value* body = fnd::member(judged.reply, "mobileRespBody");
    auto flag = [body](std::string_view key) {
        const fnd::Value* value = body ? fnd::member(*body, key) : nullptr;
        return value && !value->is_null() ? static_cast<int>(fnd::intValue(*value)) : 0;
    };
    isCollect_ = flag("isCollected");
    isPraise_ = flag("isPraise");
    // Must be set before initViewBody, whose call of updateCollectItem enables the right item only
    // when this is true.
    loaded_ = true;
    initViewBody();
}

void TravelDetailViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, false))
        return;
    endLoadingAnimation();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

// A missing or null field gives an empty text, which callers take as "not given". Only "id" falls
// back, to the id the screen was opened with, so the service calls can still name the job.
std::string TravelDetailViewController::job(std::string_view key) const
{
    const fnd::Value* value = fnd::member(resultDic_, key);
    std::string text = value && !value->is_null() ? fnd::stringValue(*value) : std::string();
    return text.empty() && key == "id" ? travelJobID_ : text;
}

// Builds the body from nothing each time, top to bottom, each part placed from the lower edge of
// the one before. Needs resultDic_ and the two flags to be set already.
void TravelDetailViewController::initViewBody()
{
    auto& page = *scroll();
    // Walks over a copy, because removing a subview changes the page's own list.
    for (const auto& subview : std::vector(page.subviews()))
        subview->removeFromSuperview();
    infoCaptions_.clear();

    const std::string name = job("name");
    auto nameLabel = travelLabel(page, { 15, 5, 290, heightForStringFontSizeAndWidth(name, 20, 290) }, name, 20,
                                 kTravelNameColour);
    const double lineY = nameLabel->frame().maxY() + 5;
    travelLine(page, lineY, 305, gfx::Color::fromRgb255(229, 229, 229));

    // With a name 24 points high the label ends at 29, the line lies at 34 and the first row
    // starts at 40.
    double y = lineY + 1 + 5;
    for (const auto& [caption, key] : kTravelRows) {
        const std::string value = job(key);
        // An empty field takes no space: the next row moves up and its caption is not recorded.
        if (value.empty())
            continue;
        // At least as high as the caption's 17 points. A value measured at 34 puts the next row 39
        // lower, one measured at 14 puts it 22 lower.
        const double height = std::max<double>(heightForStringFontSizeAndWidth(value, 14, 200), 17);
        auto captionLabel = travelLabel(page, { 12, y, 75, 17 }, caption, 14, kTravelCaptionGrey, 1);
        captionLabel->setTextAlignment(gfx::TextAlignment::Right);
        travelLabel(page, { 87, y, 200, height }, value, 14, kTravelValueGrey);
        infoCaptions_.emplace_back(caption);
        y += height + 5;
    }

    travelLine(page, y, 305, gfx::Color::fromRgb255(248, 248, 248));
    const std::string content = job("content");
    contentHeader_ = travelLabel(page, { 15, y + 1 + 15, 290, 20 }, "工作内容", 14, kTravelCaptionGrey, 1);
    // A hidden header keeps its frame, so the parts below are placed the same way with or without
    // content.
    contentHeader_->setHidden(content.empty());

    const double contentY = contentHeader_->frame().maxY() + 5;
    // The view does not scroll, so text beyond its frame would be cut off; the extra 60 points
    // leave room for the text view's own padding.
    const double contentHeight = heightForStringFontSizeAndWidth(content, 15, 290) + 60;
    contentView_ = ui::TextView::create({ 15, contentY, 290, contentHeight });
    contentView_->setText(content);
    contentView_->setFont(gfx::Font::helvetica(15));
    contentView_->setTextColor(kTravelValueGrey);
    contentView_->setEditable(false);
    contentView_->setScrollEnabled(false);
    // Lets drags that start on the text reach the page's scroll view.
    contentView_->setUserInteractionEnabled(false);
    page.addSubview(contentView_);

    tipLabel_ = travelLabel(page, { 10.5, contentView_->frame().maxY(), 300, 35 }, kTipText, 12, kTravelCaptionGrey);

    // The screen holds the buttons and the buttons hold these handlers; a strong pointer in them
    // would keep the screen alive forever.
    std::weak_ptr<TravelDetailViewController> weakSelf = self();
    const double buttonY = tipLabel_->frame().maxY() + 20;
    auto makeButton = [&](double x, std::string_view pressed) {
        auto button = ui::Button::create(ui::ButtonType::Custom, { x, buttonY, 120, 34 });
        button->titleLabel()->setFont(gfx::Font::helvetica(15));
        button->setTitleColor(kTravelValueGrey);
        button->setTitleColor(kTravelValueGrey, ui::ControlState::Selected);
        button->setBackgroundImage(travelButtonBackground("btnbg_sytle03"));
        if (!pressed.empty())
            button->setBackgroundImage(travelButtonBackground(pressed), ui::ControlState::Highlighted);
        page.addSubview(button);
        return button;
    };

    phoneBtn_ = makeButton(20, "btnbg_sytle03on");
    phoneBtn_->setTitle(std::string("电话申请"));
    phoneBtn_->setTitleColor(kTravelCaptionGrey, ui::ControlState::Disabled);
    // This only asks whether there is a text; phoneBtnEvent still checks that it can be dialled.
    phoneBtn_->setEnabled(!job("phone").empty());
    phoneBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->phoneBtnEvent();
    }, ui::ControlEvent::TouchUpInside);

    helpBtn_ = makeButton(180, {});
    auto icon = ui::ImageView::create(gfx::Rect { 12, 8, 18, 18 });
    if (auto picture = Common::packagePicture("ico_goodpr"))
        icon->setImage(*picture);
    // Taps on the icon must fall through to the button beneath it.
    icon->setUserInteractionEnabled(false);
    helpBtn_->addSubview(icon);
    helpBtn_->setTitleEdgeInsets({ 0, 14, 0, 0 });
    const fnd::Value* praise = fnd::member(resultDic_, "praise");
    // Kept as a number so that later answers can count it up or down. A count of 5 shows "有用 5";
    // zero or a missing count shows the bare word.
    usefulNum_ = praise && !praise->is_null() ? fnd::intValue(*praise) : 0;
    setUsefulTitle(usefulNum_ != 0 ? "有用 " + job("praise") : std::string("有用"));
    helpBtn_->setSelected(isPraise_ == 1);
    helpBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->helpBtnEvent();
    }, ui::ControlEvent::TouchUpInside);

    updateCollectItem();
    // Below the content come the tip (35), a gap (20) and the buttons (34), 89 points together, so
    // 120 leaves 31 free under the buttons.
    page.setContentSize({ 320, contentView_->frame().maxY() + 120 });
}

// Sets both states, so the text stays right when the button's selection flips.
void TravelDetailViewController::setUsefulTitle(const std::string& title)
{
    helpBtn_->setTitle(title);
    helpBtn_->setTitle(title, ui::ControlState::Selected);
}

// Has to be called after each change of isCollect_, loaded_ or collectRunning_, since the item
// does not follow them by itself.
void TravelDetailViewController::updateCollectItem()
{
    if (!rightNavItem())
        return;
    setRightNavBtmTitle(isCollect_ == 1 ? "已收藏" : "收藏");
    // Both calls need the job's id: nothing to keep before it has loaded.
    rightNavItem()->setEnabled(loaded_ && !collectRunning_);
}

// An empty user id counts as signed out. On false the callers must stop at once, as the sign-in
// screen may now be on top.
bool TravelDetailViewController::signedInOrSignIn()
{
    const auto userId = travelSession().getUserId();
    if (userId && !userId->empty())
        return true;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    signIn->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(signIn, false);
    return false;
}

void TravelDetailViewController::phoneBtnEvent()
{
    if (!signedInOrSignIn())
        return;
    const std::string phone = job("phone");
    const auto address = phoneAddress(phone);
    if (!address)
        return;
    // Stored before the alert is shown, because the dialling happens later, in
    // alertViewClickedButtonAtIndex.
    phoneAddress_ = *address;
    auto alert = ui::AlertView::create("提示", "是否拨打" + phone, std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                       std::string("取消"), { "拨打" });
    alert->setTag(kPhoneAlertTag);
    alert->show();
}

void TravelDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Button 0 is "取消" and 1 is "拨打"; the tag tells this alert from others that answer to the same
    // delegate.
    if (alertView.tag() == kPhoneAlertTag && buttonIndex == 1 && !phoneAddress_.empty())
        ui::Application::shared().openURL(phoneAddress_);
}

void TravelDetailViewController::helpBtnEvent()
{
    if (!signedInOrSignIn() || !helpBtn_ || !helpBtn_->isEnabled())
        return;
    // Read before the call, as the request is the same for praising and withdrawing; only this
    // value tells the answer handler which way to count.
    const bool withdrawing = helpBtn_->isSelected();
    helpBtn_->setEnabled(false);
    calls_->start(
        *this, kTravelPraiseKind,
        [jobId = job("id"), userId = travelSession().getUserId().value_or("")] {
            // Works on copies taken at the tap, so the worker never touches the screen or the
            // session.
            return JobRequest::setTJobUsefulTypeUserId(jobId, kTravelPraiseType, userId);
        },
        [withdrawing](TravelDetailViewController& screen, long long answer) {
            // Enabled before the answer is tested, so that a failed call can be tried again.
            screen.helpBtn_->setEnabled(true);
            if (answer != 1)
                return;
            screen.usefulNum_ += withdrawing ? -1 : 1;
            screen.isPraise_ = withdrawing ? 0 : 1;
            ui::AlertView::create("提示", withdrawing ? "取消赞美成功~" : "感谢您的赞美~", {}, std::string("确定"))->show();
            screen.setUsefulTitle("有用 " + std::to_string(screen.usefulNum_));
            screen.helpBtn_->setSelected(!withdrawing);
        });
}

void TravelDetailViewController::rightNavItemClicked()
{
    if (!loaded_ || collectRunning_)
        return;
    if (!signedInOrSignIn())
        return;
    const bool removing = isCollect_ == 1;
    collectRunning_ = true;
    // Runs right after the flag is set, to disable the item until the answer arrives.
    updateCollectItem();
    calls_->start(
        *this, kTravelCollectKind,
        [jobId = job("id"), userId = travelSession().getUserId().value_or(""), removing] {
            return removing ? JobRequest::collectCancelFromUserToType(jobId, userId, kTravelFavouriteType)
                            : JobRequest::collectTJobUserId(jobId, userId);
        },
        [removing](TravelDetailViewController& screen, long long answer) {
            screen.collectRunning_ = false;
            // The success codes differ: removing succeeds with 0, adding with 1. A 1 after a
            // removal is therefore a failure and leaves isCollect_ alone.
            const bool done = removing ? answer == 0 : answer == 1;
            if (done) {
                screen.isCollect_ = removing ? 0 : 1;
                ui::AlertView::create("提示", removing ? "取消收藏成功~" : "收藏成功~", {}, std::string("确定"))->show();
            }
            // Also runs after a failure; with collectRunning_ cleared above, it enables the item
            // again.
            screen.updateCollectItem();
        });
}
