/*
 * Loads a posting and the user's state of it in one worker call, then builds the page once from
 * the two replies. Status replies also come from each appearance, so one may arrive before the
 * page exists; it is kept in jobStatusList_ and read again while the buttons are built. Worker
 * calls take copies of the ids and hand their results to the screen, where running flags keep a
 * second tap from starting the same action twice. Applying is left to ApplyFlow, which reports
 * back through callbacks, and both tagged alerts are answered in one delegate method.
 */
#include "jobs/JobDetailViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/ApplyFlow.h"
#include "jobs/PostingContent.h"
#include "jobs/PostingFavourite.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "resume/MyPageViewController.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"

namespace {

constexpr double kDetailFullScreenHeight = 568;
constexpr double kDetailExtraHeight = 100;
constexpr double kDetailLineHeight = 20;
const gfx::Color kDetailTeal = gfx::Color::fromRgb255(63, 191, 190);
const gfx::Color kDetailGrey = gfx::Color::fromRgb255(153, 153, 153);
const gfx::Color kDetailSeparator = gfx::Color::fromRgb255(229, 229, 229);

UserDataManager& detailSession() { return *UserDataManager::sharedUserDataManager(); }

void detailAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, std::string("确定"))->show();
}

// A member as text; nothing when absent or null.
std::optional<std::string> detailMember(const fnd::Value& record, std::string_view key)
{
    const auto* value = fnd::member(record, key);
    // Absent and null are treated alike, so callers can tell "no value" from an empty text with a
    // single test.
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

std::shared_ptr<ui::Label> detailLabel(ui::View& parent, const gfx::Rect& frame, double size, gfx::Color colour,
                                       const std::string& text)
{
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::helvetica(size));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    label->setText(text);
    parent.addSubview(label);
    return label;
}

void detailSeparator(ui::View& parent, double y)
{
    auto line = ui::View::create({ 10, y, 300, 1 });
    line->setBackgroundColor(kDetailSeparator);
    parent.addSubview(line);
}

} // namespace

std::shared_ptr<JobDetailViewController> JobDetailViewController::create()
{
    return std::make_shared<JobDetailViewController>();
}

// The type list is read once here, so typeName() needs no further loading when the page is built.
JobDetailViewController::JobDetailViewController() : jobTypeList_(Common::getPlistData("WorkNature")) { }

JobDetailViewController::~JobDetailViewController() = default;

double JobDetailViewController::contentHeight(double viewHeight, double screenHeight)
{
    // The comparison is exact: a 480-point view on a 480-point screen gives 580 points of content,
    // while a 568-point view on a 568-point screen stays at 568.
    return screenHeight == kDetailFullScreenHeight ? viewHeight : viewHeight + kDetailExtraHeight;
}

std::string JobDetailViewController::badgeForTypeName(const std::string& name)
{
    if (name == "全职")
        return "laber1";
    if (name == "兼职")
        return "laber2";
    if (name == "实习")
        return "laber3";
    if (name == "家教")
        return "laber4";
    return {};
}

std::string JobDetailViewController::typeName(const std::string& code) const
{
    std::string name;
    // Without a usable list every code gives an empty name, which in turn gives no badge.
    if (!jobTypeList_.is_array())
        return name;
    // The loop does not stop at the first hit, so if two entries hold the same code the later name
    // wins.
    for (const auto& entry : jobTypeList_)
        if (auto found = detailMember(entry, code))
            name = *found;
    return name;
}

void JobDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("工作详情"));
    initRightNavBtm();
    setRightNavBtmTitle("收藏");
    initProgress();

    applyFlow_ = ApplyFlow::create(*this);
    // The screen owns the flow and the flow holds these callbacks; capturing the screen strongly
    // would make a cycle that keeps both alive.
    std::weak_ptr<JobDetailViewController> weakSelf = std::static_pointer_cast<JobDetailViewController>(sharedBase());
    // The button is looked up on request because it does not exist until the page is built, and
    // for some postings is never created.
    applyFlow_->applyButton = [weakSelf]() -> std::shared_ptr<ui::Button> {
        auto screen = weakSelf.lock();
        return screen ? screen->throwBtn_ : nullptr;
    };
    applyFlow_->onApplied = [weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        screen->markApplied();
        detailAlert("成功", "投递成功！请耐心等候消息!");
    };
    applyFlow_->onRefused = [weakSelf](const std::string& text) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        // The refusal is recognised by its exact text: only kResumeText gets the tagged alert that
        // leads to the resume page, so a change of wording on either side would turn it into a
        // plain notice.
        if (text != kResumeText) {
            detailAlert("提示", text);
            return;
        }
        auto alert = ui::AlertView::create("提示", text, std::static_pointer_cast<ui::AlertViewDelegate>(screen->sharedBase()),
                                           std::string("确定"));
        // The tag is set before showing, since the delegate method uses it to tell this alert from
        // the phone one.
        alert->setTag(kResumeAlertTag);
        alert->show();
    };
    initControls();
}

void JobDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void JobDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // On the first appearance this runs besides the call begun in viewDidLoad, so the code must
    // accept the two replies in either order.
    getJobStatus();
    if (applyFlow_)
        applyFlow_->screenDidAppear();
}

void JobDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed page also ends up here; only leaving the parent cancels, so that
    // the apply flow can resume after a page it opened.
    if (!isMovingFromParentViewController())
        return;
    calls_.cancelAll();
    if (applyFlow_)
        applyFlow_->cancel();
}

void JobDetailViewController::initControls()
{
    struct Loaded {
        std::optional<fnd::Value> detail;
        std::optional<fnd::Value> status;
    };
    // The user id is read before the worker starts and captured by value, so the worker does not
    // touch the session or the screen.
    const auto userId = detailSession().getUserId();
    calls_.start(
        *this, "detail",
        [jobId = jobId_, userId] {
            Loaded loaded;
            loaded.detail = JobRequest::getJobDetails(jobId);
            // The state is requested even when the detail failed; that reply is then dropped,
            // because the completion returns after showNotFound().
            loaded.status = JobRequest::jobStatusFromUser(fnd::intValue(fnd::Value(jobId)), userId);
            return loaded;
        },
        [](JobDetailViewController& screen, Loaded loaded) {
            if (!loaded.detail) {
                screen.showNotFound();
                return;
            }
            // The state goes first because showJobDetailInfo() reads applyFlag and usefulCount
            // from jobStatusList_ when it creates the buttons.
            if (loaded.status)
                screen.applyStatus(*loaded.status);
            screen.showJobDetailInfo(*loaded.detail);
        });
}

void JobDetailViewController::getJobStatus()
{
    if (notFound_)
        return;
    const auto userId = detailSession().getUserId();
    calls_.start(
        *this, "status",
        [jobId = jobId_, userId] { return JobRequest::jobStatusFromUser(fnd::intValue(fnd::Value(jobId)), userId); },
        [](JobDetailViewController& screen, std::optional<fnd::Value> status) {
            // A failed refresh changes nothing, so the last known state stays on the screen.
            if (status)
                screen.applyStatus(*status);
        });
}

void JobDetailViewController::applyStatus(const fnd::Value& status)
{
    // A status call may still be running when the posting turns out to be missing; its reply must
    // not act on a screen whose right item has been removed.
    if (notFound_)
        return;
    jobStatusList_ = status;
    // While a favourite change is running its own completion sets the title, so a status read in
    // the meantime must not overwrite it.
    if (!favouriteRunning_ && detailMember(status, "collectFlag") == "1")
        setRightNavBtmTitle("已收藏");
    const auto* applied = fnd::member(status, "applyFlag");
    if (applied && fnd::intValue(*applied) == 1)
        markApplied();
}

void JobDetailViewController::markApplied()
{
    // The button is null before the page is built and on postings without an apply button, yet
    // status replies reach this point in both cases.
    if (!throwBtn_)
        return;
    throwBtn_->setTitle(std::string("已投递"));
    throwBtn_->setSelected(true);
    // Disabling the button keeps a posting already applied for from being sent again by a tap.
    throwBtn_->setEnabled(false);
}

void JobDetailViewController::showNotFound()
{
    // This flag stops later status requests and replies as well as taps on the favourite item.
    notFound_ = true;
    navigationItem().setRightBarButtonItem(nullptr);
    const auto bounds = view()->bounds();
    auto label = detailLabel(*view(), { 0, bounds.height() / 2 - 40, bounds.width(), 30 }, 15, kDetailGrey, kNotFoundText);
    label->setTextAlignment(gfx::TextAlignment::Center);
}

// Needs pageScroll_ to exist already. Passing false for highlightedBackground uses the normal
// picture for the pressed state too.
std::shared_ptr<ui::Button> JobDetailViewController::addButton(double x, double y, double width,
                                                               const std::string& title, bool highlightedBackground)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, { x, y, width, 34 });
    button->setTitle(title);
    button->setTitleColor(gfx::Color::fromRgb255(85, 85, 85));
    button->titleLabel()->setFont(gfx::Font::helvetica(15));
    // The outer 10 points on each side keep their shape, so one picture serves buttons of
    // different widths.
    const gfx::EdgeInsets caps { 10, 10, 10, 10 };
    if (auto picture = Common::packagePicture("btnbg_sytle03"))
        button->setBackgroundImage(picture->resizable(caps));
    if (auto picture = Common::packagePicture(highlightedBackground ? "btnbg_sytle03on" : "btnbg_sytle03"))
        button->setBackgroundImage(picture->resizable(caps), ui::ControlState::Highlighted);
    pageScroll_->addSubview(button);
    return button;
}

void JobDetailViewController::showJobDetailInfo(const fnd::Value& detail)
{
    // A second build would stack another set of views over the first and replace the members that
    // point to them.
    if (pageBuilt_)
        return;
    pageBuilt_ = true;
    // From system version 7 the page starts 64 points down and is that much shorter: a 568-point
    // view gives a scroll view 504 points high.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    pageScroll_ = ui::ScrollView::create({ 0, top, bounds.width(), bounds.height() - top });
    pageScroll_->setBackgroundColor(gfx::Color::white());
    pageScroll_->setContentSize({ 320, contentHeight(bounds.height(), ui::Screen::main().bounds().height()) });
    view()->addSubview(pageScroll_);
    auto& page = *pageScroll_;

    const auto text = [&detail](std::string_view key) { return detailMember(detail, key).value_or(""); };
    // Two lookups in a row: the code in jobType gives a name, and the name gives the picture. An
    // unknown code passes through as an empty name and leaves the badge without an image.
    badgeName_ = badgeForTypeName(typeName(text("jobType")));
    badge_ = ui::ImageView::create(gfx::Rect { 10, 14, 30, 16 });
    badge_->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (!badgeName_.empty())
        badge_->setImage(Common::packagePicture(badgeName_));
    page.addSubview(badge_);

    jobNameLabel_ = detailLabel(page, { 45, 8, 270, 45 }, 16, kDetailTeal, text("jobName"));
    jobNameLabel_->setNumberOfLines(2);
    jobNameLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    jobNameLabel_->setTextAlignment(gfx::TextAlignment::Left);
    detailSeparator(page, 56);
    detailLabel(page, { 10, 62, 300, 22 }, 16, kDetailTeal, text("entName"));

    factLines_.clear();
    const auto entType = detailMember(detail, "entType");
    factLines_.push_back("性质：" + (entType ? Common::getItemByCodeWithType(*entType, "EntTypeCode") : std::string()));
    const auto entScale = detailMember(detail, "entScale");
    factLines_.push_back("规模：" + (entScale ? Common::getItemByCodeWithType(*entScale, "EntScale") : std::string()));
    // A missing industry is spelled out as unknown, whereas a missing type or scale leaves the
    // text after its label empty.
    const auto industry = detailMember(detail, "industryType");
    factLines_.push_back(industry ? "行业：" + Common::getItemByCodeWithType(*industry, "IndustryCode")
                                  : std::string("行业：未知"));
    // A missing salary bound is passed on as 0.
    const auto number = [&detail](std::string_view key) {
        const auto* value = fnd::member(detail, key);
        return value ? static_cast<int>(fnd::intValue(*value)) : 0;
    };
    factLines_.push_back("薪资待遇：" + Common::getSalaryDescAnd(number("minSalary"), number("maxSalary")));
    factLines_.push_back("发布时间：" + text("publishTime"));
    // The address line is left out when empty, so there are five or six fact lines and everything
    // below moves with them.
    if (const auto address = text("address"); !address.empty())
        factLines_.push_back("地址：" + address);
    // From here y runs down the page. With six fact lines it reaches 210, the heading sits at 218,
    // the description at 242, the warning at 389 and the buttons at 434, ending at 468.
    double y = 90;
    for (const auto& line : factLines_) {
        detailLabel(page, { 10, y, 300, kDetailLineHeight }, 12, kDetailGrey, line);
        y += kDetailLineHeight;
    }

    y += 8;
    auto heading = detailLabel(page, { 10, y, 300, 20 }, 14, gfx::Color::fromRgb255(85, 85, 85), "详细信息");
    heading->setFont(gfx::Font::helveticaBold(14));
    y += 24;
    descriptionView_ = ui::TextView::create({ 10, y, 300, kDescriptionHeight });
    descriptionView_->setEditable(false);
    descriptionView_->setScrollEnabled(true);
    descriptionView_->setFont(gfx::Font::helvetica(12));
    descriptionView_->setTextColor(kDetailGrey);
    descriptionView_->setText(text("jobDesc"));
    page.addSubview(descriptionView_);
    y += kDescriptionHeight + 6;
    detailSeparator(page, y);
    y += 6;
    auto warning = detailLabel(page, { 10, y, 300, 35 }, 12, kDetailGrey, kWarningText);
    warning->setNumberOfLines(0);
    warning->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    y += 45;

    // Fixed places from the left: phone, apply, useful; a missing button leaves its place.
    std::weak_ptr<JobDetailViewController> weakSelf = std::static_pointer_cast<JobDetailViewController>(sharedBase());
    phoneNo_ = text("phoneNo");
    // Both conditions are needed: a number whose showContactFlag is not "1" stays in phoneNo_ but
    // gets no button.
    if (!phoneNo_.empty() && text("showContactFlag") == "1") {
        phoneBtn_ = addButton(10, y, 89, "电话申请", true);
        // The screen holds the button, so the handler keeps only a weak reference to the screen.
        phoneBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->phoneBtnEvent();
        }, ui::ControlEvent::TouchUpInside);
    }
    // An absent "entId" counts as a company's posting.
    entFlg_ = detailMember(detail, "entId") != std::optional<std::string>("0");
    // Only an entId of exactly "0" leaves out the apply button.
    if (entFlg_) {
        throwBtn_ = addButton(104, y, 89, "投递简历", true);
        throwBtn_->setTitle(std::string("已投递"), ui::ControlState::Selected);
        throwBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->throwBtnEvent();
        }, ui::ControlEvent::TouchUpInside);
        // A status applied before this point found no button to mark, so the stored flag is
        // checked again now that there is one.
        const auto* applied = fnd::member(jobStatusList_, "applyFlag");
        if (applied && fnd::intValue(*applied) == 1)
            markApplied();
    }
    // Without a count the title carries no number and counting starts at 0, so a successful vote
    // then shows "有用 1".
    const auto usefulCount = detailMember(jobStatusList_, "usefulCount");
    useful_ = usefulCount ? fnd::intValue(fnd::Value(*usefulCount)) : 0;
    helpBtn_ = addButton(198, y, 115, usefulCount ? "有用 " + *usefulCount : std::string("有用"), false);
    if (auto picture = Common::packagePicture("ico_goodpr")) {
        auto scaled = Common::imageWithImageScaledToSize(std::make_shared<gfx::Image>(*picture), { 15, 15 });
        if (scaled)
            helpBtn_->setImage(*scaled);
    }
    helpBtn_->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    helpBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->helpBtnEvent();
    }, ui::ControlEvent::TouchUpInside);
    // The page was added after the progress view and would otherwise cover it.
    if (HUD())
        view()->bringSubviewToFront(HUD().get());
}

void JobDetailViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    push(signIn);
}

void JobDetailViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    // Outside a navigation controller the new screen is simply dropped.
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

void JobDetailViewController::rightNavItemClicked()
{
    if (notFound_ || favouriteRunning_ || !rightNavItem())
        return;
    const auto userId = detailSession().getUserId();
    if (!userId) {
        pushSignIn();
        return;
    }
    // The item's title is the record of the current state: "已收藏" means this tap removes the
    // favourite, and any other title, or none, means it adds one.
    const bool removing = rightNavItem()->title().value_or("") == "已收藏";
    // Set before the call starts and cleared in its completion; applyStatus() also reads it to
    // leave the title alone.
    favouriteRunning_ = true;
    rightNavItem()->setEnabled(false);
    calls_.start(
        *this, "favourite",
        [jobId = jobId_, userId = *userId, removing] { return PostingFavourite::change(jobId, userId, removing); },
        [removing](JobDetailViewController& screen, PostingFavourite outcome) {
            // The flag and the item are restored before the outcome is examined, so a failure
            // leaves the item ready for another try with its title unchanged.
            screen.favouriteRunning_ = false;
            if (screen.rightNavItem())
                screen.rightNavItem()->setEnabled(true);
            if (!outcome.succeeded()) {
                detailAlert("提示", outcome.failureText());
                return;
            }
            if (removing) {
                screen.setRightNavBtmTitle("收藏");
                detailAlert("提示", "取消收藏成功");
            } else {
                screen.setRightNavBtmTitle("已收藏");
                detailAlert("正确", "收藏成功");
            }
        });
}

void JobDetailViewController::phoneBtnEvent()
{
    if (!detailSession().isLogin()) {
        pushSignIn();
        return;
    }
    // If no dialling address can be made from the number, the tap ends without an alert.
    const auto address = PostingContent::telAddress(phoneNo_);
    if (!address)
        return;
    // Kept in a member because the answer to the alert arrives later, in the delegate method.
    phoneAddress_ = *address;
    auto alert = ui::AlertView::create("提示", "是否拨打" + phoneNo_,
                                       std::static_pointer_cast<ui::AlertViewDelegate>(sharedBase()),
                                       std::string("取消"), { "拨打" });
    alert->setTag(kPhoneAlertTag);
    alert->show();
}

void JobDetailViewController::throwBtnEvent()
{
    if (!applyFlow_)
        return;
    // The id is handed over on each tap, so the flow works with the value the screen holds at that
    // moment.
    applyFlow_->setJobId(jobId_);
    applyFlow_->throwBtnEvent();
}

void JobDetailViewController::helpBtnEvent()
{
    setJobUseful();
}

void JobDetailViewController::setJobUseful()
{
    // The button also stays disabled after a success, so this check limits the page to one
    // successful vote.
    if (usefulRunning_ || !helpBtn_ || !helpBtn_->isEnabled())
        return;
    usefulRunning_ = true;
    helpBtn_->setEnabled(false);
    const long long jobId = fnd::intValue(fnd::Value(jobId_));
    // Unlike the favourite and phone actions, this one does not ask for a sign-in; with no user an
    // empty text is converted instead.
    const long long userId = fnd::intValue(fnd::Value(detailSession().getUserId().value_or("")));
    calls_.start(
        *this, "useful", [jobId, userId] { return JobRequest::setJobUsefulUserId(jobId, userId); },
        [](JobDetailViewController& screen, long long result) {
            screen.usefulRunning_ = false;
            // Zero is the only success value; anything else enables the button again so the user
            // can retry.
            if (result != 0) {
                screen.helpBtn_->setEnabled(true);
                Common::alerViewTip(RequestCall::kNetworkErrorText);
                return;
            }
            // The count is raised locally instead of being read again: after a loaded 12 the title
            // becomes "有用 13".
            ++screen.useful_;
            screen.helpBtn_->setTitle("有用 " + std::to_string(screen.useful_));
            detailAlert("成功", "感谢你的赞美！");
        });
}

void JobDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Index 1 is "拨打", as the cancel button takes index 0. In the resume alert the single "确定"
    // button is itself index 0.
    if (alertView.tag() == kPhoneAlertTag && buttonIndex == 1 && !phoneAddress_.empty()) {
        ui::Application::shared().openURL(phoneAddress_);
        return;
    }
    if (alertView.tag() == kResumeAlertTag && buttonIndex == 0)
        push(MyPageViewController::create());
}
