/*
 * Shows one career talk in a table and lets the user set a reminder, mark it as a favourite, share
 * it or report a mistake. The first appearance posts the detail and share-text requests; the
 * detail reply replaces careerTalk_, refreshes the controls and then asks for related talks, and
 * tapping one of those runs the same path again in place. Every request posted here goes through
 * post, which keeps the latest one per kind and counts how many still need the loading overlay.
 * Two views live outside the screen's own view, the share button in the navigation bar and the
 * badge in the window, so the appearance methods and the destructor have to take them away.
 */
#include "campus/CareerTalkDetailViewController.h"

#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkDays.h"
#include "campus/CareerTalkDetailCell.h"
#include "campus/MistakeInfoViewController.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "core/ImageExtras.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/ShareViewController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCareerTalkDetailDetailMethod = "/campusTalk/detail";
constexpr const char* kCorrelationMethod = "/campusTalk/correlation";
constexpr const char* kTalkCollectMethod = "/campusTalk/collect";
constexpr const char* kRemindMethod = "/campusTalk/setRemind";
constexpr const char* kShareTextMethod = "/inviteCode/getShareText";
constexpr const char* kShareTextKey = "CLIENT_SHARE_ENTDATE";
constexpr const char* kShareKey = "CLIENT_SHARE_COMPUS";
constexpr const char* kFixedNotice = "温馨提示：少数宣讲会场次可能临时调整，您可以提前与相关企业或学校联系确认。";
constexpr double kTableTop = 64;
// The status and navigation bars and the reminder row stay out of a shared careerTalkDetailPicture.
constexpr double kShareCutTop = 103;
constexpr double kNoticeTop = 266;
// Rows 0 to 5 take 39 + 5 * 45 = 264 points, the heights tableViewHeightForRowAtIndexPath returns,
// so kNoticeTop lies 2 points into row 6. Change those heights and this value together; the share
// cut of 103 likewise rests on the table top of 64 plus the 39 points of row 0.
constexpr double kRow6Top = 264;

const gfx::Color kBackground = gfx::Color::fromRgb255(248, 248, 248);
const gfx::Color kCareerTalkDetailLineColor = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kAuthorColor = gfx::Color::fromRgb255(108, 203, 204);

double careerTalkDetailScreenWidth() { return ui::Screen::main().bounds().width(); }
double careerTalkDetailScreenHeight() { return ui::Screen::main().bounds().height(); }
UserDataManager& careerTalkDetailSession() { return *UserDataManager::sharedUserDataManager(); }

std::optional<gfx::Image> careerTalkDetailPicture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

// Makes an absent member and a null one the same empty text, so callers need no check of their own
// before storing or comparing the result.
std::string memberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

void showAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, std::string("确定"))->show();
}

void showNetworkAlert() { Common::alerViewTip(RequestCall::kNetworkErrorText); }

// Used for the talk's start time and for the end time of the badge. A text that does not fit the
// pattern gives nullopt, which both callers treat as a reason not to show their control.
std::optional<fnd::Date> readTime(const std::string& text)
{
    fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    return formatter.dateFromString(text);
}

// The stored skin counts from 1 and the result from 0, so a stored "3" gives 2. -1 stands for no
// stored choice, and skinColor answers it with its first colour.
int storedSkinIndex()
{
    const auto record = Common::objectFromUserDefaults("UserData");
    const auto* skin = fnd::member(record, "skin");
    if (!skin || skin->is_null())
        return -1;
    const std::string text = fnd::stringValue(*skin);
    if (text.empty())
        return -1;
    return static_cast<int>(fnd::intValue(*skin)) - 1;
}

} // namespace

std::shared_ptr<CareerTalkDetailViewController> CareerTalkDetailViewController::create(CareerTalk careerTalk)
{
    return std::make_shared<CareerTalkDetailViewController>(std::move(careerTalk));
}

std::shared_ptr<CareerTalkDetailViewController> CareerTalkDetailViewController::initWithCaeerTalk(CareerTalk careerTalk)
{
    return create(std::move(careerTalk));
}

CareerTalkDetailViewController::CareerTalkDetailViewController(CareerTalk careerTalk)
    : careerTalk_(std::move(careerTalk))
    , iconList_ { "starttime", "startcn", "startcity", "startshcool", "startadress" }
    , titleList_ { "举办时间", "举办企业", "举办城市", "举办学校", "举办地点" }
    , calls_(std::make_unique<ServiceCall>())
{
}

// The button and the badge are held by the navigation bar and the window as well, so dropping the
// members alone would leave them on display. The checks for null matter because these members are
// first filled in viewDidLoad or later, which may not have run.
CareerTalkDetailViewController::~CareerTalkDetailViewController()
{
    for (auto& [kind, request] : latest_)
        if (request)
            request->cancel();
    if (btnShare_)
        btnShare_->removeFromSuperview();
    if (alertTimer_)
        alertTimer_->invalidate();
    if (shareImgView_)
        shareImgView_->removeFromSuperview();
}

// Works through shared_from_this, so the screen has to be owned by a shared_ptr already. That
// rules out a call from the constructor and is why the handlers are wired up from viewDidLoad on.
std::shared_ptr<CareerTalkDetailViewController> CareerTalkDetailViewController::self()
{
    return std::static_pointer_cast<CareerTalkDetailViewController>(shared_from_this());
}

bool CareerTalkDetailViewController::displaySetRemind(const std::string& startTime)
{
    const double now = fnd::Date::now().secondsSince1970;
    const auto start = readTime(startTime);
    const double seconds = start ? start->secondsSince1970 - now : 0;
    // Cuts to whole hours, so the reminder is offered from exactly 24 hours ahead: 23 h 59 min
    // gives 23 and is refused, 24 h gives 24 and passes. A start time that does not read counts as
    // 0 hours, and one in the past is negative; both are refused.
    const long long hours = static_cast<long long>(std::trunc(seconds / 3600));
    return hours > 23;
}

gfx::Color CareerTalkDetailViewController::skinColor(int skinIndex)
{
    static const gfx::Color colours[] = { gfx::Color::fromRgb255(0, 187, 218), gfx::Color::fromRgb255(0, 195, 195),
                                          gfx::Color::fromRgb255(255, 0, 131), gfx::Color::fromRgb255(113, 176, 205) };
    // Catches -1 from storedSkinIndex as well as stored numbers beyond the four colours, which
    // would otherwise index outside the array.
    if (skinIndex < 0 || skinIndex > 3)
        return colours[0];
    return colours[skinIndex];
}

// Building.

void CareerTalkDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    const double width = careerTalkDetailScreenWidth();
    std::weak_ptr<CareerTalkDetailViewController> weakSelf = self();

    // The frame is in the navigation bar's coordinates: viewWillAppear adds the button there, as
    // the bar belongs to the navigation controller and is not reached through this view.
    btnShare_ = ui::Button::create(ui::ButtonType::Custom, { width - 55, 13, 45, 20 });
    btnShare_->setTitle(std::string("分享"));
    btnShare_->setTitleColor(gfx::Color::white());
    btnShare_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btnShare_->setBorderColor(gfx::Color::white());
    btnShare_->setBorderWidth(1);
    btnShare_->setCornerRadius(4);
    btnShare_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->shareBtnClick();
    }, ui::ControlEvent::TouchUpInside);

    userId_ = careerTalkDetailSession().getUserId();
    skinIndex_ = storedSkinIndex();

    view()->setBackgroundColor(kBackground);
    initTableView();
    table()->setFrame({ 0, kTableTop, width, careerTalkDetailScreenHeight() - kTableTop });
    table()->setBackgroundColor(kBackground);
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table()->setTableFooterView(ui::View::create());
    // Both fixed cells have to exist before the first request goes out in viewDidAppear, since
    // handleDetail and handleCorrelation use their buttons and labels without checking for null.
    buildRemindCell();
    buildRecentlyCell();
    initShareImage();
    initTipsView();
    initProgress();
}

// Builds row 0 once and keeps it in remindCell_. Without a reuse identifier the table does not
// recycle it, so the buttons and labels held as members stay tied to this row. The handlers hold
// the screen weakly, because the screen owns the buttons and a strong capture would keep both
// alive for good.
void CareerTalkDetailViewController::buildRemindCell()
{
    const double width = careerTalkDetailScreenWidth();
    std::weak_ptr<CareerTalkDetailViewController> weakSelf = self();
    auto cell = CareerTalkDetailCell::create(std::nullopt);
    cell->iconView()->setHidden(true);
    cell->titleLabel()->setHidden(true);
    cell->infoLabel()->setHidden(true);
    cell->lineImg()->setFrame({ 0, 38, width, 0.5 });
    auto& content = *cell->contentView();

    remindImgView_ = ui::ImageView::create(gfx::Rect { 14, 12, 19, 18 });
    remindImgView_->setImage(careerTalkDetailPicture("tips"));
    content.addSubview(remindImgView_);
    // A clear button with the same frame as the picture takes the taps, which leaves the picture a
    // view of its own whose background setRemindImgWithLabel can colour to show the state.
    remindBtn_ = ui::Button::create(ui::ButtonType::Custom, { 14, 12, 19, 18 });
    remindBtn_->setBackgroundColor(gfx::Color::clear());
    remindBtn_->setAccessibilityLabel("提醒");
    setResponseEdgeWithTopRightBottomLeft(*remindBtn_, 40, 50, 30, 20);
    remindBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->remindBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    content.addSubview(remindBtn_);
    remindLabel_ = ui::Label::create({ 14 + 19 + 5, 10.5, 100, 21 });
    remindLabel_->setFont(gfx::Font::helvetica(14));
    remindLabel_->setBackgroundColor(gfx::Color::clear());
    content.addSubview(remindLabel_);

    // Counted from the right edge: 40 points for the star button, a gap of 10 and the line's own
    // 1. On a 320-point screen the line stands at x 269 and the star starts at 280.
    auto separator = ui::ImageView::create(gfx::Rect { width - 40 - 10 - 1, 2, 1, 36 });
    separator->setImage(careerTalkDetailPicture("line101"));
    content.addSubview(separator);
    collectnBtn_ = ui::Button::create(ui::ButtonType::Custom, { width - 40, 5, 30, 30 });
    collectnBtn_->setImage(careerTalkDetailPicture("星34x34"), ui::ControlState::Normal);
    collectnBtn_->setImage(careerTalkDetailPicture("星实心34x34"), ui::ControlState::Selected);
    collectnBtn_->setImageEdgeInsets({ 5, 5, 5, 5 });
    collectnBtn_->setAccessibilityLabel("收藏");
    setResponseEdgeWithTopRightBottomLeft(*collectnBtn_, 20, 10, 10, 10);
    collectnBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);
    content.addSubview(collectnBtn_);
    remindCell_ = cell;
}

// Builds row 6 once, again without a reuse identifier, with the notice and error button at the top
// and the heading for the related talks below. The texts stay empty here: displayKindlyReminder
// fills the notice after the detail reply, handleCorrelation the heading after the related talks.
void CareerTalkDetailViewController::buildRecentlyCell()
{
    const double width = careerTalkDetailScreenWidth();
    std::weak_ptr<CareerTalkDetailViewController> weakSelf = self();
    auto cell = CareerTalkDetailCell::create(std::nullopt);
    cell->iconView()->setHidden(true);
    cell->titleLabel()->setHidden(true);
    cell->infoLabel()->setHidden(true);
    cell->setFrame({ 0, 0, width, 94 });
    cell->contentView()->setFrame(cell->bounds());
    cell->lineImg()->setFrame({ 0, 59.5, width, 0.5 });
    auto& content = *cell->contentView();
    auto band = ui::View::create({ 0, 60, width, 36 });
    band->setBackgroundColor(kBackground);
    content.addSubview(band);

    // Placed where they lie over row 6 of the table.
    const double noticeY = kNoticeTop - kRow6Top;
    kindlyReminderLabel_ = ui::Label::create({ 12, noticeY, 216, 50 });
    kindlyReminderLabel_->setFont(gfx::Font::helvetica(11));
    kindlyReminderLabel_->setTextColor(gfx::Color::lightGray());
    kindlyReminderLabel_->setNumberOfLines(0);
    kindlyReminderLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    kindlyReminderLabel_->setBackgroundColor(gfx::Color::clear());
    content.addSubview(kindlyReminderLabel_);
    errorBtn_ = ui::Button::create(ui::ButtonType::Custom, { 12 + 216 + 10, noticeY + 6, 70, 38 });
    errorBtn_->setImage(careerTalkDetailPicture("tips_err"));
    errorBtn_->setAccessibilityLabel("纠错");
    errorBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->errorBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    content.addSubview(errorBtn_);
    // The heading sits 20 points below the 50-point notice: 2 + 50 + 20 puts it at y 72, inside
    // the grey band that begins at 60.
    recentlyLabel_ = ui::Label::create({ 12 + 2, noticeY + 50 + 20, width, 20 });
    recentlyLabel_->setFont(gfx::Font::helvetica(14));
    recentlyLabel_->setTextColor(gfx::Color::lightGray());
    recentlyLabel_->setBackgroundColor(gfx::Color::clear());
    content.addSubview(recentlyLabel_);
    recentlyCell_ = cell;
}

// Only prepares the badge. It goes into the window once getShareText has found a time still to
// come, so its place is offset by the view's own origin, and the tag lets removeShareImage find it
// among the window's subviews.
void CareerTalkDetailViewController::initShareImage()
{
    const auto origin = view()->frame().origin;
    shareImgView_ = ui::ImageView::create(gfx::Rect { origin.x + 210, origin.y + 50, 80, 40 });
    shareImgView_->setImage(careerTalkDetailPicture("shareprice"));
    shareImgView_->setBackgroundColor(gfx::Color::clear());
    shareImgView_->setTag(kShareImageTag);
}

void CareerTalkDetailViewController::initTipsView()
{
    // What counts is whether anything is stored under the key, not what it says.
    // tipsHideTapGestureRecognizer writes it when the user taps the overlay away.
    if (!Common::objectFromUserDefaults(kTipsCloseKey).is_null())
        return;
    tipsView_ = ui::View::create(view()->bounds());
    tipsView_->setBackgroundColor(gfx::Color::fromRgb255(0, 0, 0, 0.5));
    auto image = ui::ImageView::create(gfx::Rect { 13, 75, 270, 145 });
    image->setImage(careerTalkDetailPicture("set_tips"));
    tipsView_->addSubview(image);
    std::weak_ptr<CareerTalkDetailViewController> weakSelf = self();
    tipsView_->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->tipsHideTapGestureRecognizer();
    }));
    view()->addSubview(tipsView_);
    // Set before showShareImage runs, and kept until the overlay is tapped away, so that a badge
    // arriving with a later reply stays hidden behind the tips.
    tipsShown_ = true;
    showShareImage(false);
}

// tipsShown_ has to fall before showShareImage(true), which would otherwise keep the badge hidden.
// The null check makes a second tap on an overlay already closed harmless to the stored key and
// the badge.
void CareerTalkDetailViewController::tipsHideTapGestureRecognizer()
{
    if (!tipsView_)
        return;
    tipsView_->removeFromSuperview();
    tipsView_.reset();
    tipsShown_ = false;
    Common::setStringToUserDefaultsWithKey("", kTipsCloseKey);
    showShareImage(true);
}

// Showing and leaving.

void CareerTalkDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    onStack_ = true;
    // Read again on each appearance, so that a user who signed in on a screen pushed from here is
    // known on return.
    userId_ = careerTalkDetailSession().getUserId();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        // The button stays in the bar while another screen covers this one and is merely hidden,
        // so it is added again only when the bar does not hold it already.
        if (btnShare_ && btnShare_->superview().get() != navigation->navigationBar().get())
            navigation->navigationBar()->addSubview(btnShare_);
    }
    if (btnShare_)
        btnShare_->setHidden(false);
}

void CareerTalkDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Despite its name, isBack_ marks that the first load has been started. Coming back from a
    // pushed screen therefore keeps the talk on display, which may be a related one chosen in the
    // meantime.
    if (isBack_)
        return;
    isBack_ = true;
    getDetail(careerTalk_.careerTalkId().value_or(""));
    getShareText();
}

void CareerTalkDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (btnShare_)
        btnShare_->setHidden(true);
    removeShareImage();
}

void CareerTalkDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // A screen covered by a pushed one also disappears, but its requests must go on and their
    // replies still count. The clearing below is for a screen leaving its parent.
    if (!isMovingFromParentViewController())
        return;
    onStack_ = false;
    for (auto& [kind, request] : latest_)
        if (request)
            request->cancel();
    // Emptied together with the overlay count: the count stands for the entries in this map, and
    // one without the other would leave the loading overlay out of step.
    latest_.clear();
    calls_->cancelAll();
    overlayCount_ = 0;
    if (btnShare_)
        btnShare_->removeFromSuperview();
    if (alertTimer_)
        alertTimer_->invalidate();
    if (alert_ && alert_->isVisible())
        alert_->dismissWithClickedButtonIndex(0, false);
    if (HUD())
        HUD()->hide(false);
}

void CareerTalkDetailViewController::removeShareImage()
{
    auto window = window_.lock();
    if (!window)
        return;
    for (const auto& subview : window->subviews())
        if (subview->tag() == kShareImageTag)
            subview->removeFromSuperview();
    window_.reset();
}

// A request to show is granted only if the tips overlay is closed and the table is not scrolled
// down; a request to hide takes effect at once. Callers can thus pass true whenever their own
// reason to hide has ended.
void CareerTalkDetailViewController::showShareImage(bool shown)
{
    if (shareImgView_)
        shareImgView_->setHidden(!shown || tipsShown_ || badgeScrolledAway_);
}

// Requests.

void CareerTalkDetailViewController::post(Kind kind, std::string_view method, const fnd::Value& parameters,
                                          Success onSuccess, Failure onFailure)
{
    // The earlier post of the kind counts for nothing from here on, its overlay share included.
    if (auto found = latest_.find(kind); found != latest_.end()) {
        auto earlier = std::move(found->second);
        latest_.erase(found);
        // Gives back the share of the replaced request before the new one takes its own. With
        // Detail and ShareText running the count is 2; a second Detail takes it to 1 and back to
        // 2, so two replies are enough to end the overlay.
        overlayCount_ = std::max(0, overlayCount_ - 1);
        if (earlier)
            earlier->cancel();
    }
    ++overlayCount_;
    startLoadingAnimation();
    if (HUD())
        view()->bringSubviewToFront(HUD().get());
    std::weak_ptr<CareerTalkDetailViewController> weakSelf = self();
    // The callbacks are made before the request exists, so they share this slot, which is filled
    // once post has returned. It is weak because a request that owned its callbacks and was owned
    // by them in turn could not be released.
    auto sent = std::make_shared<std::weak_ptr<net::HttpRequest>>();
    // A reply counts only for a screen still on its stack and for the latest post of its kind.
    auto live = [weakSelf, kind, sent]() -> std::shared_ptr<CareerTalkDetailViewController> {
        auto screen = weakSelf.lock();
        if (!screen || !screen->onStack_)
            return nullptr;
        const auto found = screen->latest_.find(kind);
        if (found == screen->latest_.end() || found->second != sent->lock())
            return nullptr;
        // Cleared before the handler runs, so the handler can post again. When a lone Detail reply
        // arrives, the count falls to 0 and the overlay ends; handleDetail then posts Correlation,
        // which raises it to 1 and starts the overlay anew.
        screen->latest_.erase(found);
        if (--screen->overlayCount_ <= 0) {
            screen->overlayCount_ = 0;
            screen->endLoadingAnimation();
        }
        return screen;
    };
    auto request = Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod(parameters, method),
        [live, onSuccess = std::move(onSuccess), onFailure, method = std::string(method)](const fnd::Value& reply) {
            auto screen = live();
            if (!screen)
                return;
            const auto judged = judgeReply(false, fnd::jsonText(reply), method);
            if (judged.succeeded()) {
                onSuccess(*screen, judged.reply);
                return;
            }
            // Runs before the alert, so buttons and running flags are already restored when the
            // message appears.
            if (onFailure)
                onFailure(*screen, judged.outcome == JudgedReply::Outcome::ServiceError);
            if (judged.outcome == JudgedReply::Outcome::ServiceError)
                Common::alerViewTip(judged.description);
            else
                showNetworkAlert();
        },
        [live, onFailure](const net::Error&) {
            auto screen = live();
            if (!screen)
                return;
            if (onFailure)
                onFailure(*screen, false);
            showNetworkAlert();
        });
    *sent = request;
    latest_[kind] = request;
}

// Serves the first load and a tap on a related talk alike. A second tap before the reply replaces
// the first request, so the talk chosen last is the one shown. A reply whose data is no object
// leaves the screen as it was.
void CareerTalkDetailViewController::getDetail(const std::string& talkId)
{
    post(Kind::Detail, kCareerTalkDetailDetailMethod, { { "userId", userId_.value_or("") }, { "campusTalkId", talkId } },
         [](CareerTalkDetailViewController& screen, const fnd::Value& reply) {
             const auto* body = fnd::member(reply, "mobileRespBody");
             const auto* data = body ? fnd::member(*body, "data") : nullptr;
             if (data && data->is_object())
                 screen.handleDetail(*data);
         });
}

void CareerTalkDetailViewController::getShareText()
{
    // The badge request holds the screen only weakly, as every post here does: a reply for a
    // screen that has gone shows nothing.
    post(Kind::ShareText, kShareTextMethod, { { "key", kShareTextKey } },
         [](CareerTalkDetailViewController& screen, const fnd::Value& reply) {
             const auto* body = fnd::member(reply, "mobileRespBody");
             const auto* data = body ? fnd::member(*body, "data") : nullptr;
             // The content is read as the time until which the badge is shown. An absent or
             // unreadable text, or a time already reached, ends here without a badge.
             const auto until = readTime(data ? memberText(*data, "content") : std::string());
             if (!until || until->secondsSince1970 <= fnd::Date::now().secondsSince1970)
                 return;
             auto windows = ui::Application::shared().windows();
             if (windows.empty() || !screen.shareImgView_)
                 return;
             // Remembered weakly so that removeShareImage knows where to look; an expired window
             // means there is nothing to take away.
             screen.window_ = windows.front();
             windows.front()->addSubview(screen.shareImgView_);
             screen.showShareImage(true);
         });
}

void CareerTalkDetailViewController::getCorrelation()
{
    post(Kind::Correlation, kCorrelationMethod, { { "campusId", careerTalk_.careerTalkId().value_or("") } },
         [](CareerTalkDetailViewController& screen, const fnd::Value& reply) { screen.handleCorrelation(reply, true); },
         [](CareerTalkDetailViewController& screen, bool replied) {
             // A refusal still empties the related rows; a transport failure is no reply.
             if (replied)
                 screen.handleCorrelation(fnd::Value(), false);
         });
}

// Takes over a detail reply. The new talk is built completely and then moved into careerTalk_,
// because the notice, the reminder check, the related request and the table rows below all read
// from that member.
void CareerTalkDetailViewController::handleDetail(const fnd::Value& data)
{
    detailData_ = data;
    CareerTalk talk;
    talk.setCareerTalkId(memberText(data, "campusTalkId"));
    talk.setCareerTalkName(memberText(data, "campusTalkName"));
    talk.setStartTime(memberText(data, "startTime"));
    talk.setEntName(memberText(data, "entName"));
    talk.setCityName(memberText(data, "cityName"));
    talk.setUniversityName(memberText(data, "universityName"));
    talk.setCareerTalkAddr(memberText(data, "campusTalkAddr"));
    talk.setIsRemind(memberText(data, "isRemind"));
    talk.setAuthorName(memberText(data, "authorName"));
    talk.setAuthorType(memberText(data, "authorType"));
    const auto* collect = fnd::member(data, "isCollect");
    talk.setIsCollect(collect && !collect->is_null() ? static_cast<int>(fnd::intValue(*collect)) : 0);
    // state is a working copy of the reminder flag: setRemind reads it to choose between setting
    // and cancelling, and setRemindSuccess overwrites it with the service's answer.
    talk.setState(talk.isRemind());
    careerTalk_ = std::move(talk);

    displayKindlyReminder();
    const bool shown = displaySetRemind(careerTalk_.startTime().value_or(""));
    remindBtn_->setHidden(!shown);
    remindImgView_->setHidden(!shown);
    remindLabel_->setHidden(!shown);
    // Keeps the button disabled while a reminder change is under way, even if a new detail reply
    // arrives in between.
    remindBtn_->setEnabled(shown && !remindRunning_);
    if (shown)
        setRemindImgWithLabel(careerTalk_.isRemind().value_or(""));
    // The star is filled only for a signed-in user, whatever the reply says.
    collectnBtn_->setSelected(signedIn() && careerTalk_.isCollect() != 0);
    getCorrelation();
    // Shows the new facts without waiting for the related talks; handleCorrelation reloads the
    // table once more when they arrive.
    table()->reloadData();
}

// Rebuilds the related rows from an empty list, so those of an earlier talk do not stay. With
// succeeded false the rows go but the heading keeps its text.
void CareerTalkDetailViewController::handleCorrelation(const fnd::Value& reply, bool succeeded)
{
    correlationList_.clear();
    if (succeeded) {
        const auto* body = fnd::member(reply, "mobileRespBody");
        const auto* data = body ? fnd::member(*body, "data") : nullptr;
        const auto* total = data ? fnd::member(*data, "total") : nullptr;
        const auto* list = data ? fnd::member(*data, "campusTalkList") : nullptr;
        // Both conditions are needed: a total above 0 and an array to read. Entries that are not
        // objects are skipped without using up a place, so kMaxRelated counts the rows really
        // shown.
        if (total && fnd::intValue(*total) > 0 && list && list->is_array())
            for (const auto& item : *list)
                if (item.is_object() && correlationList_.size() < kMaxRelated)
                    correlationList_.push_back(item);
        const std::string city = careerTalk_.cityName().value_or("");
        recentlyLabel_->setText(correlationList_.empty() ? city + "近期暂无其他宣讲会" : city + "最近宣讲会");
    }
    table()->reloadData();
}

void CareerTalkDetailViewController::displayKindlyReminder()
{
    std::string text = kFixedNotice;
    std::optional<std::pair<std::size_t, std::size_t>> nameRange;
    // Only the author type "0" gives the fixed notice. An absent type becomes "" and so takes the
    // text that names the author, with an empty name if that is absent too.
    if (careerTalk_.authorType().value_or("") != "0") {
        const std::string head = "温馨提示：该信息由Corvana用户 ";
        const std::string name = careerTalk_.authorName().value_or("");
        text = head + name + " 发布，仅供参考，以学校实际发布信息为准。";
        // Position and length are counted in UTF-16 units, not in the bytes of the string. The
        // head comes to 19 units, so a name of four Chinese characters is coloured from 19 over a
        // length of 4, although it takes 12 bytes in UTF-8.
        nameRange = std::make_pair(fnd::utf16Length(head), fnd::utf16Length(name));
    }
    ui::AttributedString notice(text);
    notice.setLineSpacing(3);
    if (nameRange)
        notice.setColor(kAuthorColor, nameRange->first, nameRange->second);
    kindlyReminderLabel_->setAttributedText(std::move(notice));
}

// Reminder.

void CareerTalkDetailViewController::setRemindImgWithLabel(const std::string& state)
{
    const bool reminded = fnd::intValue(fnd::Value(state)) != 0;
    const gfx::Color skin = skinColor(signedIn() ? skinIndex_ : -1);
    remindImgView_->setBackgroundColor(reminded ? skin : gfx::Color::lightGray());
    remindLabel_->setText(std::string(reminded ? "取消提示" : "设置提示"));
    remindLabel_->setTextColor(reminded ? gfx::Color::lightGray() : skin);
}

// Setting a reminder takes two steps: a check of the user's phone, then the request in setRemind.
// remindRunning_ spans both, so a second tap cannot start a parallel change, and each way out that
// stays on this screen must reset it and enable the button again.
void CareerTalkDetailViewController::remindBtnClick()
{
    if (!signedIn()) {
        pushSignIn();
        return;
    }
    if (remindRunning_)
        return;
    remindRunning_ = true;
    remindBtn_->setEnabled(false);
    calls_->start(
        *this, "phone", [userId = *userId_] { return UserRequest::checkIsPhoneUserOutcome(userId); },
        [](CareerTalkDetailViewController& screen, std::optional<long long> phone) {
            if (!screen.onStack_)
                return;
            // No value means the check itself failed and brings the network alert. A negative
            // value is an answer, and leads to the binding screen instead of the reminder; 0 and
            // above go on.
            if (!phone) {
                screen.remindRunning_ = false;
                screen.remindBtn_->setEnabled(true);
                showNetworkAlert();
                return;
            }
            if (*phone < 0) {
                screen.remindRunning_ = false;
                screen.remindBtn_->setEnabled(true);
                auto binding = BindingViewController::create();
                binding->setFlag(1);
                screen.push(binding);
                return;
            }
            screen.setRemind();
        });
}

// Sends the opposite of the current state: a state of "1" asks for op "0", cancelling, while "0"
// or an absent state asks for op "1".
void CareerTalkDetailViewController::setRemind()
{
    const bool cancelling = fnd::intValue(fnd::Value(careerTalk_.state().value_or(""))) != 0;
    post(Kind::Remind, kRemindMethod,
         { { "campusId", careerTalk_.careerTalkId().value_or("") }, { "userId", userId_.value_or("") },
           { "op", cancelling ? "0" : "1" } },
         [](CareerTalkDetailViewController& screen, const fnd::Value& reply) {
             const auto* body = fnd::member(reply, "mobileRespBody");
             const auto* data = body ? fnd::member(*body, "data") : nullptr;
             screen.setRemindSuccess(data ? memberText(*data, "state") : std::string());
         },
         [](CareerTalkDetailViewController& screen, bool) {
             screen.remindRunning_ = false;
             screen.remindBtn_->setEnabled(true);
         });
}

// Follows the state the service returned rather than the one asked for, so message, icon, label
// and the next op agree with it. An absent state reads as no reminder.
void CareerTalkDetailViewController::setRemindSuccess(const std::string& state)
{
    careerTalk_.setState(state);
    remindRunning_ = false;
    remindBtn_->setEnabled(true);
    const bool reminded = fnd::intValue(fnd::Value(state)) != 0;
    // The earlier timer and alert are ended first, so quick changes do not stack alerts on each
    // other.
    if (alertTimer_)
        alertTimer_->invalidate();
    if (alert_ && alert_->isVisible())
        alert_->dismissWithClickedButtonIndex(0, false);
    alert_ = ui::AlertView::create("提示", reminded ? "提醒设置成功！" : "取消提醒成功！");
    alert_->show();
    // The timer holds the alert weakly and checks that it is visible, as the user may have closed
    // it within the two seconds.
    std::weak_ptr<ui::AlertView> shown = alert_;
    alertTimer_ = fnd::Timer::scheduled(2.0, false, [shown](fnd::Timer&) {
        if (auto alert = shown.lock(); alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(0, false);
    });
    setRemindImgWithLabel(state);
}

// Favourite, share and the error report.

void CareerTalkDetailViewController::rightNavItemClicked()
{
    if (!signedIn()) {
        pushSignIn();
        return;
    }
    if (collectRunning_)
        return;
    collectRunning_ = true;
    collectnBtn_->setEnabled(false);
    post(Kind::Collect, kTalkCollectMethod,
         { { "campusId", careerTalk_.careerTalkId().value_or("") }, { "userId", userId_.value_or("") } },
         [](CareerTalkDetailViewController& screen, const fnd::Value&) {
             screen.collectRunning_ = false;
             screen.collectnBtn_->setEnabled(true);
             screen.collectnBtn_->setSelected(true);
             showAlert("正确", "收藏成功");
         },
         [](CareerTalkDetailViewController& screen, bool) {
             screen.collectRunning_ = false;
             screen.collectnBtn_->setEnabled(true);
         });
}

void CareerTalkDetailViewController::shareBtnClick()
{
    if (!signedIn()) {
        pushSignIn();
        return;
    }
    // Taken before the share screen is pushed, while this one is still on display. The cut leaves
    // out the top 103 points, the bars and the reminder row.
    saveSharePicture(kShareCutTop);

    auto share = ShareViewController::create();
    share->setDicParama({ { "userid", userId_.value_or("") },
                          { "type", "8" },
                          { "activityid", careerTalk_.careerTalkId().value_or("") },
                          { "channel", "1" } });
    share->setIsSeminar(true);
    share->setIsUpLoadImage(1);
    share->setKey(kShareKey);
    share->setFlag(1);
    share->setCompany(careerTalk_.entName().value_or(""));
    share->setSchool(careerTalk_.universityName().value_or(""));
    share->setIfUserId(1);
    // The university stands in angle brackets before the talk's name, as in "<university>talk"; an
    // absent name leaves its place empty.
    share->setSharContent("<" + careerTalk_.universityName().value_or("") + ">" + careerTalk_.careerTalkName().value_or(""));
    push(share);
}

void CareerTalkDetailViewController::errorBtnClick()
{
    if (!signedIn()) {
        pushSignIn();
        return;
    }
    auto report = MistakeInfoViewController::create();
    report->setCampusId(careerTalk_.careerTalkId().value_or(""));
    report->setCampTalkName(careerTalk_.careerTalkName().value_or(""));
    push(report);
}

void CareerTalkDetailViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    push(signIn);
}

// Without a navigation controller nothing happens. The bottom bar setting has to come before the
// push, which reads it, and before screen is moved away.
void CareerTalkDetailViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

// Table.

int CareerTalkDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return kFixedRows + static_cast<int>(correlationList_.size());
}

double CareerTalkDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    switch (indexPath.row) {
    case 0:
        return 39;
    case 6:
        return 94;
    default:
        return 45;
    }
}

// Rows 0 and 6 are the cells kept as members. Rows 1 to 5 and the related rows draw on separate
// reuse identifiers, because fillRelated alters fonts and frames that fillInfo does not restore.
std::shared_ptr<ui::TableViewCell> CareerTalkDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const int row = indexPath.row;
    if (row == 0)
        return remindCell_;
    if (row == 6)
        return recentlyCell_;
    const bool related = row > 6;
    const std::string identifier = related ? CareerTalkDetailCell::kRecentlyIdentifier : CareerTalkDetailCell::kInfoIdentifier;
    auto cell = std::dynamic_pointer_cast<CareerTalkDetailCell>(tableView.dequeueReusableCell(identifier));
    if (!cell)
        cell = CareerTalkDetailCell::create(identifier);
    if (related) {
        // Row 7 shows entry 0 of the related talks. An index beyond the list gives an empty name
        // instead of reading past its end.
        const auto index = static_cast<std::size_t>(row - 7);
        cell->fillRelated(index < correlationList_.size() ? memberText(correlationList_[index], "campusTalkName") : "");
        return cell;
    }
    // Row 1 uses entry 0 of iconList_ and titleList_, so the order of those lists and the cases
    // below must stay in step: time, company, city, university, address.
    const auto index = static_cast<std::size_t>(row - 1);
    std::string info;
    switch (row) {
    case 1:
        info = CareerTalkDays::convertDate(careerTalk_.startTime().value_or(""));
        break;
    case 2:
        info = careerTalk_.entName().value_or("");
        break;
    case 3:
        info = careerTalk_.cityName().value_or("");
        break;
    case 4:
        info = careerTalk_.universityName().value_or("");
        break;
    default:
        info = careerTalk_.careerTalkAddr().value_or("");
        break;
    }
    cell->fillInfo(iconList_[index], titleList_[index], std::move(info));
    return cell;
}

// The fixed rows do nothing beyond losing their highlight. A related row loads its talk into this
// same screen, so no further screen goes onto the stack.
void CareerTalkDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < kFixedRows)
        return;
    const auto index = static_cast<std::size_t>(indexPath.row - kFixedRows);
    if (index >= correlationList_.size())
        return;
    getDetail(memberText(correlationList_[index], "campusTalkId"));
}

void CareerTalkDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // The badge lies in the window and does not move with the table, so it is hidden as soon as
    // the content is scrolled down by more than 0 and returns at the top. Passing true leaves the
    // decision to the two flags in showShareImage.
    badgeScrolledAway_ = scrollView.contentOffset().y > 0;
    showShareImage(true);
}
