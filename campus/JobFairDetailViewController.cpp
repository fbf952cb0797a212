/*
 * Shows one job fair, lets a signed-in user keep or drop it, and opens the share screen. Loading
 * the view builds the two buttons, and each appearance fetches the detail again; the reply
 * rebuilds the scrolling page from top to bottom. The collect button works only when a detail has
 * been loaded and no collect call is running, and two flags shared by the fetch and collect paths
 * track this. The share button sits in the navigation bar rather than in this screen's view, so
 * the appearance methods and the destructor have to manage it.
 */
#include "campus/JobFairDetailViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/ImageExtras.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "service/JobFairRequest.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "share/ShareViewController.h"

namespace {

const gfx::Color kJobFairNotKept = gfx::Color::fromRgb255(158, 166, 180);
const gfx::Color kJobFairKept = gfx::Color::fromRgb255(210, 210, 210);
const gfx::Color kJobFairCaption = gfx::Color::fromRgb255(153, 153, 153);
const gfx::Color kJobFairValue = gfx::Color::fromRgb255(85, 85, 85);
constexpr double kJobFairShareCutTop = 64;

double jobFairScreenWidth() { return ui::Screen::main().bounds().width(); }
double jobFairScreenHeight() { return ui::Screen::main().bounds().height(); }

// Gives an empty string for an absent detail, a missing key or a null value, so the layout code
// can draw a failed load without checks of its own.
std::string jobFairText(const std::optional<fnd::Value>& detail, std::string_view key)
{
    if (!detail)
        return {};
    const fnd::Value* value = fnd::member(*detail, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

// Shrinks the label to its text, with `limit` as the ceiling, so callers can read the returned
// frame to place what follows. Passing 0 for `lines` allows any number of lines, but text needing
// 60 points in a 47-point limit is still cut to 47.
std::shared_ptr<ui::Label> jobFairLabel(ui::View& parent, gfx::Point origin, gfx::Size limit, std::string text,
                                        gfx::Font font, gfx::Color colour, int lines)
{
    auto label = ui::Label::create({ origin.x, origin.y, limit.width, limit.height });
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(lines);
    if (lines != 1)
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // Measured only now because the text, font and line count set above decide the size.
    const auto size = label->sizeThatFits(limit);
    label->setFrame({ origin.x, origin.y, std::min(size.width, limit.width), std::min(size.height, limit.height) });
    parent.addSubview(label);
    return label;
}

// Carries the result from the worker to the reply. A negative code means failure, and only then is
// the text filled.
struct JobFairCollectOutcome {
    long long code = 0;
    std::string text;
};

} // namespace

std::shared_ptr<JobFairDetailViewController> JobFairDetailViewController::create()
{
    return std::make_shared<JobFairDetailViewController>();
}

JobFairDetailViewController::JobFairDetailViewController() = default;

// The navigation bar holds its own reference to the share button and can outlive this screen, so
// the button would stay in the bar if it were not taken out here.
JobFairDetailViewController::~JobFairDetailViewController()
{
    if (btnShare_)
        btnShare_->removeFromSuperview();
}

void JobFairDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    view()->setBackgroundColor(gfx::Color::white());
    std::weak_ptr<JobFairDetailViewController> weakSelf
        = std::static_pointer_cast<JobFairDetailViewController>(sharedBase());

    // Created hidden and without a parent; viewWillAppear puts it into the bar. On a 320-point
    // screen it spans x 265 to 310.
    btnShare_ = ui::Button::create(ui::ButtonType::Custom, { jobFairScreenWidth() - 55, 13, 45, 20 });
    btnShare_->setTitle(std::string("分享"));
    btnShare_->setTitleColor(gfx::Color::white());
    btnShare_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btnShare_->setBorderColor(gfx::Color::white());
    btnShare_->setBorderWidth(1);
    btnShare_->setCornerRadius(4);
    btnShare_->setHidden(true);
    btnShare_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);

    // The button ends 5 points above the bottom and the scroll view ends 50 above it, leaving a
    // 5-point gap: in a 568-point view the page stops at 518 and the button covers 523 to 563.
    const auto bounds = view()->bounds();
    btnCollect_ = ui::Button::create(ui::ButtonType::Custom, { 10, bounds.height() - 45, bounds.width() - 20, 40 });
    btnCollect_->setTitle(std::string("收藏"));
    btnCollect_->setTitleColor(gfx::Color::white());
    btnCollect_->setBackgroundColor(kJobFairNotKept);
    btnCollect_->setCornerRadius(4);
    btnCollect_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->btnColloectDidselect();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(btnCollect_);
    updateCollectEnabled();
    initProgress();
}

void JobFairDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        // Comparing the superview avoids adding the button again on each return, yet still moves
        // it if the screen now sits under another bar.
        if (btnShare_ && btnShare_->superview().get() != navigation->navigationBar().get())
            navigation->navigationBar()->addSubview(btnShare_);
    }
    if (btnShare_)
        btnShare_->setHidden(false);
}

// Fetching on each appearance also refreshes the kept state after the user comes back from signing
// in.
void JobFairDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    initControls();
}

// The bar is shared with the next screen, so the button must be hidden while this one is away.
void JobFairDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (btnShare_)
        btnShare_->setHidden(true);
}

void JobFairDetailViewController::initControls()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // The ids are captured by value, so the worker never reads the screen's fields; only the reply
    // touches the screen.
    calls_.start(
        *this, "detail",
        [recruitId = recruitId_, userId] { return JobFairRequest::getJobFairDetailWithUserOutcome(recruitId, userId); },
        [](JobFairDetailViewController& screen, std::optional<fnd::Value> detail) {
            if (!detail) {
                Common::alerViewTip(RequestCall::kNetworkErrorText);
                // A blank page is drawn only if nothing is there yet; a later failure leaves the
                // earlier content, and the collect button's state, as they were.
                if (!screen.scrollView_)
                    screen.showJobFairDetailInfo(std::nullopt);
                return;
            }
            screen.detailLoaded_ = true;
            screen.setKept(jobFairText(detail, "isCollected") == "1");
            screen.updateCollectEnabled();
            screen.showJobFairDetailInfo(detail);
        });
}

void JobFairDetailViewController::showJobFairDetailInfo(const std::optional<fnd::Value>& detail)
{
    const std::string name = jobFairText(detail, "recruitName");
    // Stays unset until a detail arrives, so a failed load never replaces earlier share text with
    // blanks.
    if (detail)
        shareContent_ = "<" + jobFairText(detail, "cityName") + ">" + name;

    const auto bounds = view()->bounds();
    if (scrollView_) {
        // Iterates over a copy because removing a child changes the list being walked.
        for (const auto& child : std::vector<std::shared_ptr<ui::View>>(scrollView_->subviews()))
            child->removeFromSuperview();
    } else {
        scrollView_ = ui::ScrollView::create({ 0, 0, bounds.width(), bounds.height() - 50 });
        // Index 0 keeps the page behind the collect button, which was added earlier.
        view()->insertSubview(scrollView_, 0);
    }
    auto& page = *scrollView_;
    // Before system version 7 everything moves up by 64, so the title starts at 12 instead of 76.
    const double shift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : -64;
    const double width = jobFairScreenWidth();

    auto title = jobFairLabel(page, { 10, 76 + shift }, { 300, 47 }, name, gfx::Font::helvetica(18),
                              gfx::Color::fromRgb255(63, 191, 190), 0);
    const double titleHeight = title->frame().height();
    // One point below the title. With a 22-point title and no shift this is 99, which puts the
    // separator at 129 and the first row at 144.
    const double top = 77 + titleHeight + shift;

    const std::string source = jobFairText(detail, "source");
    auto sourceLine = ui::Label::create({ 10, top + 4, 240, 20 });
    sourceLine->setText("消息来源：" + source);
    sourceLine->setFont(gfx::Font::helvetica(12));
    sourceLine->setTextColor(kJobFairCaption);
    sourceLine->setBackgroundColor(gfx::Color::clear());
    page.addSubview(sourceLine);
    auto box = ui::ImageView::create(gfx::Rect { 240, top + 5, 40, 18 });
    box->setImage(Common::packagePicture("box_fontsize24"));
    page.addSubview(box);
    auto badge = ui::Label::create({ 242, top + 4, 320, 20 });
    badge->setText("招聘会");
    badge->setFont(gfx::Font::helvetica(12));
    badge->setTextColor(gfx::Color::fromRgb255(0, 153, 252));
    badge->setBackgroundColor(gfx::Color::clear());
    page.addSubview(badge);

    auto separator = ui::View::create({ 6, top + 30, width, 1 });
    separator->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    page.addSubview(separator);

    const std::pair<const char*, const char*> rows[] = {
        { "举办时间:", "startTime" }, { "举办地点:", "address" },  { "招聘会主办:", "entName" },
        { "联系人:", "linkMan" },     { "举办城市:", "cityName" }, { "联系电话:", "telephone" },
    };
    double y = top + 45;
    for (const auto& [caption, key] : rows) {
        auto captionLabel
            = jobFairLabel(page, { 10, y }, { 230, 47 }, caption, gfx::Font::helvetica(14), kJobFairCaption, 0);
        std::string value = jobFairText(detail, key);
        // An empty value keeps one line of height.
        if (value.empty())
            value = " ";
        // The caption starts at 10, so adding 12 to its width leaves a 2-point gap. The value's
        // bottom sets the next row: a 17-point value at 144 puts it at 169.
        auto valueLabel = jobFairLabel(page, { captionLabel->frame().width() + 12, y }, { 230, 47 }, value,
                                       gfx::Font::helvetica(14), kJobFairValue, 0);
        y = valueLabel->frame().maxY() + 8;
    }
    auto descCaption = jobFairLabel(page, { 10, y }, { 230, 47 }, "详情:", gfx::Font::helvetica(14), kJobFairCaption, 0);
    const double descTop = descCaption->frame().maxY() + 8;
    // Fills what is left above the bottom 50 points; the clamp prevents a negative height when the
    // rows run long.
    descView_ = ui::TextView::create({ 10, descTop, width - 10.5, std::max(0.0, jobFairScreenHeight() - 50 - descTop) });
    descView_->setText(jobFairText(detail, "recruitDesc"));
    descView_->setFont(gfx::Font::helvetica(13));
    descView_->setTextColor(kJobFairValue);
    descView_->setEditable(false);
    page.addSubview(descView_);

    const double viewHeight = view()->bounds().height();
    page.setContentSize({ 320, jobFairScreenHeight() == 568 ? viewHeight : viewHeight + 100 });
    // The first reply handled gets here whether it succeeded or failed, since the failure path
    // also draws while there is no scroll view.
    if (HUD())
        endLoadingAnimation();
}

// The title doubles as state: btnColloectDidselect compares it with the not-kept text to choose
// between adding and removing, so both places must use the same wording.
void JobFairDetailViewController::setKept(bool kept)
{
    btnCollect_->setTitle(std::string(kept ? "已收藏" : "收藏"));
    btnCollect_->setBackgroundColor(kept ? kJobFairKept : kJobFairNotKept);
}

// Must be called after either flag changes, as nothing else enables the button.
void JobFairDetailViewController::updateCollectEnabled()
{
    btnCollect_->setEnabled(detailLoaded_ && !collectRunning_);
}

void JobFairDetailViewController::btnColloectDidselect()
{
    if (!detailLoaded_ || collectRunning_)
        return;
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // The tap is not remembered: after signing in, the user has to tap again.
    if (!userId || userId->empty()) {
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        push(signIn);
        return;
    }
    // Fixed before the call and captured, so the reply applies the action that was requested even
    // if a detail reply changes the title meanwhile.
    const bool removing = btnCollect_->titleForState(ui::ControlState::Normal).value_or("") != "收藏";
    collectRunning_ = true;
    updateCollectEnabled();
    calls_.start(
        *this, "collect",
        [recruitId = recruitId_, userId = *userId, removing] {
            JobFairCollectOutcome outcome;
            outcome.code = removing ? JobRequest::collectCancelFromUserToType(recruitId, userId, "3")
                                    : JobFairRequest::collectJobFairWithUser(recruitId, userId);
            // Read at once, on the same worker: the text this call stored.
            if (outcome.code < 0)
                outcome.text = UserDataManager::sharedUserDataManager()->getErrMsg();
            return outcome;
        },
        [removing](JobFairDetailViewController& screen, JobFairCollectOutcome outcome) {
            // Cleared before the result is examined, so the button works again after a failure
            // too.
            screen.collectRunning_ = false;
            screen.updateCollectEnabled();
            if (outcome.code < 0) {
                Common::alerViewTip(outcome.text.empty() ? std::string(RequestCall::kNetworkErrorText) : outcome.text);
                return;
            }
            if (removing) {
                Common::alerViewTip("取消收藏成功");
            } else {
                ui::AlertView::create("正确", "收藏成功", {}, std::string("确定"))->show();
            }
            // Reached only on success; a failure keeps the old title, and the next tap tries the
            // same action again.
            screen.setKept(!removing);
        });
}

// Share text is passed on only once a detail has loaded; the picture is saved before the share
// screen is pushed.
void JobFairDetailViewController::rightNavItemClicked()
{
    saveSharePicture(kJobFairShareCutTop);

    auto share = ShareViewController::create();
    share->setIsUpLoadImage(1);
    share->setKey(kShareKey);
    share->setFlag(1);
    if (shareContent_)
        share->setSharContent(*shareContent_);
    share->setIfUserId(1);
    push(share);
}

void JobFairDetailViewController::push(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push, because the navigation controller reads it while pushing.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}
