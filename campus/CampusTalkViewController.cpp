/*
 * Loads one career talk, lays it out down a scrolling page and lets a signed-in user keep or drop
 * it. Each appearance sends the detail request, and a good reply stores the talk, sets the right
 * item's title and, the first time, builds the page. That title doubles as the record of whether
 * the talk is kept: a tap reads it to choose between the two calls, and a successful call flips
 * it. The detail request and the collect call run separately, so a flag keeps the item disabled
 * while a collect call is under way.
 */
#include "campus/CampusTalkViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <algorithm>

namespace {

// Names the method both when the request is sent and when its reply is judged, so the two stay in
// step.
constexpr const char* kDetailMethod = "/campusTalk/detail";
constexpr int kDetailTag = 0;
constexpr double kTop = 79;

const gfx::Color kCampusTalkTeal = gfx::Color::fromRgb255(63, 191, 190);
const gfx::Color kLineColor = gfx::Color::fromRgb255(229, 229, 229);

gfx::Color grey(double level) { return gfx::Color::fromRgb255(level, level, level); }
UserDataManager& session() { return *UserDataManager::sharedUserDataManager(); }

// A null field becomes an empty string, which the page code treats as "nothing to show".
std::string text(const fnd::Value& value) { return value.is_null() ? std::string() : fnd::stringValue(value); }

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const gfx::Rect& frame, std::string content, double size,
                                    gfx::Color colour, int lines = 1)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(content));
    label->setFont(gfx::Font::helvetica(size));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(lines);
    // Any count but 1 wraps by words: the title passes 2, the fact values and the introduction
    // pass 0.
    if (lines != 1)
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    parent.addSubview(label);
    return label;
}

void addLine(ui::View& parent, double y)
{
    auto line = ui::View::create({ 15, y, 290, 1 });
    line->setBackgroundColor(kLineColor);
    parent.addSubview(line);
}

} // namespace

std::shared_ptr<CampusTalkViewController> CampusTalkViewController::create()
{
    return std::make_shared<CampusTalkViewController>();
}

CampusTalkViewController::CampusTalkViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

CampusTalkViewController::~CampusTalkViewController() = default;

// Walks two arrays in step, label and value, and copies a pair only when the value has text, so
// the results always have equal length. A talk with just a start time and a place gives two names,
// "举办时间：" and "举办地点：", and two values. A new fact needs an entry at the same position in both
// arrays and a higher loop bound.
CampusTalkViewController::Facts CampusTalkViewController::checkExistItem(const CampusTalk& talk)
{
    static const char* const names[] = { "举办时间：", "举办城市：", "举办公司：", "联系人：", "联系电话：", "举办地点：" };
    const fnd::Value* values[] = { &talk.startTime(),     &talk.cityName(),     &talk.entName(),
                                   &talk.contactPerson(), &talk.contactPhone(), &talk.campusTalkAddr() };
    Facts facts;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string value = text(*values[i]);
        if (value.empty())
            continue;
        facts.names.emplace_back(names[i]);
        facts.values.push_back(value);
    }
    return facts;
}

void CampusTalkViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    initScrollView();
    scroll()->setFrame(view()->bounds());
    scroll()->setShowsVerticalScrollIndicator(false);
    initProgress();
    initRightNavBtm();
    setRightNavBtmTitle("收藏");
    // Nothing to keep or drop until the talk has loaded.
    rightNavItem()->setEnabled(false);
    view()->setBackgroundColor(gfx::Color::white());
}

void CampusTalkViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    onStack_ = true;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void CampusTalkViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    BdhDtmIShZYWTJbd();
}

void CampusTalkViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // A screen merely covered by another, such as the sign-in page pushed from here, keeps its
    // requests running; only leaving the parent cancels them.
    if (!isMovingFromParentViewController())
        return;
    onStack_ = false;
    cancelRequest();
    calls_->cancelAll();
    if (HUD())
        HUD()->hide(false);
}

void CampusTalkViewController::cancelRequest()
{
    requests_->cancelAll();
}

void CampusTalkViewController::BdhDtmIShZYWTJbd()
{
    cancelRequest();
    startLoadingAnimation();
    // A signed-out user is sent as an empty userId, so the detail can be asked for without signing
    // in.
    const fnd::Value parameters { { "campusTalkId", campusTalkID_ }, { "userId", session().getUserId().value_or("") } };
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kDetailTag, kDetailMethod,
                    parameters);
}

void CampusTalkViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // A request that does not settle is dropped before it can end the loading animation or change
    // the page.
    if (!request || !requests_->settle(*request, true))
        return;
    endLoadingAnimation();
    const auto judged = judgeReply(false, request->responseString(), kDetailMethod);
    // A refused or malformed reply leaves the earlier talk, title and page as they were. If it was
    // the first reply, the page stays empty and the right item disabled.
    if (!judged.succeeded() || !judged.data.is_object())
        return;
    campusTalkDetail_ = CampusTalk::create(judged.data);
    setRightNavBtmTitle(fnd::intValue(campusTalkDetail_->isCollect()) == 1 ? "已收藏" : "收藏");
    // A detail reply may arrive during a collect call; the item then stays disabled until that
    // call's own completion enables it.
    rightNavItem()->setEnabled(!collectRunning_);
    // The builder adds new subviews each time it runs, so a second run would stack a second page
    // over the first.
    if (isFirstCome_)
        initViewBody();
}

void CampusTalkViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, false))
        return;
    endLoadingAnimation();
}

// Places everything from top to bottom, each block's y worked out from the bottom of the one
// above, so the order of the steps matters. It needs campusTalkDetail_ to be set.
void CampusTalkViewController::initViewBody()
{
    isFirstCome_ = false;
    auto& page = *scroll();
    const auto& talk = *campusTalkDetail_;
    const std::string name = text(talk.campusTalkName());
    const double width = widthForStringFontSize(name, 17);
    // A title up to 270 wide keeps its own width with the badge 5 points after it: a width of 200
    // puts the badge at x 220. A wider title gets 270 by 40, and the badge sits at x 275.
    const bool twoLines = width > kTitleLimit;
    titleLabel_ = addLabel(page, { 15, kTop, twoLines ? kTitleLimit : width, twoLines ? 40.0 : 20.0 }, name, 17, kCampusTalkTeal, 2);
    badgeView_ = ui::ImageView::create(twoLines ? gfx::Rect { 275, kTop, 42, 18 } : gfx::Rect { 15 + width + 5, kTop + 1, 42, 18 });
    if (auto image = Common::fileLoadPNGWithName("icon_campustalk"))
        badgeView_->setImage(*image);
    page.addSubview(badgeView_);

    const std::string source = text(talk.infoSource());
    const double titleBottom = titleLabel_->frame().maxY();
    // For a one-line title the bottom is 79 + 20 = 99, so the line goes at 114. With a source, its
    // label spans 102 to 117 and the line moves to 132.
    double upper = titleBottom + 15;
    if (!source.empty()) {
        auto sourceLabel = addLabel(page, { 15, titleBottom + 3, 260, 15 }, "消息来源：" + source, 12, grey(153));
        upper = sourceLabel->frame().maxY() + 15;
    }
    addLine(page, upper);
    const double upperBottom = upper + 1;

    const auto facts = checkExistItem(talk);
    actuallyItemList_ = facts.names;
    contentList_ = facts.values;
    double sum = 0;
    for (std::size_t i = 0; i < contentList_.size(); ++i) {
        // Each row starts below the heights summed so far plus 10 for each earlier row. With
        // upperBottom at 115 the first row is at 130; if its measured height is 20, the second is
        // at 160.
        const double y = upperBottom + 15 + 10 * static_cast<double>(i) + sum;
        auto nameLabel = addLabel(page, { 0, y, 75, 20 }, actuallyItemList_[i], 12, grey(153));
        nameLabel->setTextAlignment(gfx::TextAlignment::Right);
        addLabel(page, { 75, y, 250, heightForStringFontSizeAndWidth(contentList_[i], 12, 250) }, contentList_[i], 12,
                 grey(85), 0);
        // The step down is measured at size 15 in a width of 200, not at the size 12 and width 250
        // used for drawing, so row spacing does not equal the drawn height.
        sum += heightForStringFontSizeAndWidth(contentList_[i], 15, 200);
    }
    // Uses the same running sum as the rows: one fact of height 20 under 115 gives 115 + 22 + 10 +
    // 20 = 167, and no facts give 137.
    const double lower = upperBottom + 22 + 10 * static_cast<double>(contentList_.size()) + sum;
    addLine(page, lower);

    const std::string content = text(talk.campusTalkContent());
    introductionHeader_ = addLabel(page, { 15, lower + 1 + 15, 290, 20 }, "公司简介", 14, grey(153));
    // Hidden without content, yet its frame still counts, so what follows does not move up.
    introductionHeader_->setHidden(content.empty());
    const double headerBottom = introductionHeader_->frame().maxY();
    // At least 250 high: text of 120 is raised to 200 and then gets 50 more, while text of 400
    // gives 450.
    const double height = std::max<double>(heightForStringFontSizeAndWidth(content, 13, 290), 200) + 50;
    contentTextView_ = addLabel(page, { 15, headerBottom, 290, height }, content, 13, grey(85), 0);
    page.setContentSize({ 320, height + headerBottom + 15 });
}

void CampusTalkViewController::rightNavItemClicked()
{
    const auto userId = session().getUserId();
    // Without a user the tap only opens sign-in, with this screen as its delegate; no collect call
    // is started.
    if (!userId || userId->empty()) {
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        signIn->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController())
            navigation->pushViewController(signIn, true);
        return;
    }
    if (collectRunning_ || !campusTalkDetail_)
        return;
    // Read before the call starts and captured by both functions below, so a detail reply that
    // changes the title meanwhile cannot alter what this call does or reports.
    const bool removing = rightNavItem()->title().value_or("") == "已收藏";
    collectRunning_ = true;
    rightNavItem()->setEnabled(false);
    struct Outcome {
        long long code = 0;
        std::string text;
    };
    // The first function makes the call using copies of the ids and never touches the screen; its
    // Outcome goes to the second, which is given the screen to update.
    calls_->start(
        *this, "collect",
        [talkId = campusTalkID_, userId = *userId, removing] {
            Outcome outcome;
            outcome.code = removing ? JobRequest::collectCancelFromUserToType(talkId, userId, "2")
                                    : JobRequest::collectCampusTalkFromUser(talkId, userId);
            // The text the call itself stored: a refusal's respDesc, or the network text.
            if (outcome.code != 0)
                outcome.text = session().getErrMsg();
            return outcome;
        },
        [removing](CampusTalkViewController& screen, Outcome outcome) {
            // Cleared whatever the outcome, so after a refusal the item works again under its old
            // title and the user can retry.
            screen.collectRunning_ = false;
            screen.rightNavItem()->setEnabled(true);
            if (outcome.code != 0) {
                Common::alerViewTip(outcome.text.empty() ? std::string(RequestCall::kNetworkErrorText) : outcome.text);
                return;
            }
            ui::AlertView::create("正确", removing ? "取消收藏成功" : "收藏成功", {}, std::string("确定"))->show();
            // The new title is also what the next tap reads, so it changes only after success.
            screen.setRightNavBtmTitle(removing ? "收藏" : "已收藏");
        });
}
