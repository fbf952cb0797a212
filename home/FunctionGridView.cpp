/*
 * Builds a grid of tappable tiles from a list of entries and turns a tap into a screen pushed from
 * the home screen. setCareListForVip() creates the list, the count setters change its data, and
 * reloadData() replaces the old views with new ones, which applyDisplayState() sizes and hides for
 * the collapsed or expanded state. Tile parts are found again by tag, base plus index, instead of
 * being kept in fields. Taps go to careImageClick(), which branches mostly on the title; one
 * branch leads through isCustomize() to the member pop-up and its two buttons.
 */
#include "home/FunctionGridView.h"

#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkListViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "company/EntDynamicViewController.h"
#include "core/AppConfig.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/HomeLocator.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "resume/SumeWebView.h"
#include "search/AroundJobViewController.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "service/JobRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "store/PageViewLogManager.h"
#include "views/MemberPopupView.h"
#include "web/ShareWebViewController.h"

#include <array>
#include <cmath>
#include <string_view>

namespace {

struct TileSpec {
    const char* typeName;
    const char* type;
};

// The order here is the order on screen. The title is also the key into kIcons and into the
// branches of careImageClick(), so a title changed here must change in both, or the tile loses its
// icon and its tap opens nothing.
constexpr std::array<TileSpec, 9> kTiles{{
    {"宣讲会", "2"},
    {"在线培训", "null"},
    {"简历", "null"},
    {"实习兼职", "null"},
    {"招聘会", "99"},
    {"微访谈", "8"},
    {"我的宣讲会", "9"},
    {"职位推荐", "6"},
    {"附近工作", "7"},
}};
// Shares type "99" with "招聘会", so a count set for "99" lands on both tiles.
constexpr TileSpec kUpgradeTile{"会员升级", "99"};

struct IconSpec {
    std::string_view title;
    const char* image;
};

constexpr std::array<IconSpec, 12> kIcons{{
    {"宣讲会", "icon_jobtalk"},
    {"在线培训", "在线培训"},
    {"简历", "简历"},
    {"实习兼职", "实习兼职"},
    {"招聘会", "icon_jobfair"},
    {"微访谈", "icon_ss_daily"},
    {"我的宣讲会", "icon_custom"},
    {"职位推荐", "icon_recommend"},
    {"附近工作", "icon_s_near"},
    {"会员升级", "icon_upgrade"},
    {"企业薪资", "icon_salary"},
    {"企业点评", "icon_comment"},
}};

int entryType(const fnd::Value& entry)
{
    const fnd::Value* type = fnd::member(entry, "type");
    return type ? static_cast<int>(fnd::intValue(*type)) : 0;
}

std::string entryText(const fnd::Value& entry, std::string_view key)
{
    const fnd::Value* value = fnd::member(entry, key);
    return value ? fnd::stringValue(*value) : std::string();
}

int slotCount(std::size_t entries)
{
    // Rounds up to whole rows of four: 9 entries give 12 / 4 = 3 rows and so 12 slots, 8 stay 8
    // and 0 stays 0. The integer division has to come first, or the rounding is lost.
    return static_cast<int>((entries + 3) / 4 * 4);
}

double gridScreenWidth()
{
    return ui::Screen::main().bounds().size.width;
}

std::shared_ptr<UserDataManager> functionGridSession()
{
    return UserDataManager::sharedUserDataManager();
}

std::string userIdOrEmpty()
{
    return functionGridSession()->getUserId().value_or("");
}

} // namespace

std::shared_ptr<FunctionGridView> FunctionGridView::create(std::weak_ptr<BaseViewController> home)
{
    auto grid = std::make_shared<FunctionGridView>();
    grid->home_ = std::move(home);
    return grid;
}

FunctionGridView::FunctionGridView()
    : ui::View({0, 0, gridScreenWidth(), kCollapsedHeight})
{
}

// Replaces the whole list, so counts set earlier through setMsgCntForType() are gone and must be
// set again. jobRecommendedCount_ lies outside the list and is written back by reloadData().
void FunctionGridView::setCareListForVip(long long isVip)
{
    isVip_ = isVip;
    careList_ = fnd::Value::array();
    auto add = [this](const TileSpec& tile) {
        careList_.push_back({{"typeName", tile.typeName}, {"type", tile.type}, {"msgCnt", "0"}});
    };
    for (const TileSpec& tile : kTiles)
        add(tile);
    if (isVip != kGoldTier)
        add(kUpgradeTile);
}

void FunctionGridView::setMsgCntForType(const std::string& type, const std::string& count)
{
    // Without this test a count for "null" would land on all three untyped tiles.
    if (type == kNoType)
        return;
    for (auto& entry : careList_) {
        if (entryText(entry, "type") == type)
            entry["msgCnt"] = count;
    }
}

double FunctionGridView::rowHeight() const
{
    return HomeLayout::gridRowHeight(careList_.size(), isDisplayAll_ != 0);
}

void FunctionGridView::initCareListUITableCell(ui::View& cell)
{
    reloadData();
    setFrame({0, 0, gridScreenWidth(), rowHeight()});
    cell.addSubview(sharedView());
}

void FunctionGridView::reloadData()
{
    // The recommended-jobs count is copied into the type 6 entry at each rebuild, so it overrides
    // a count that setMsgCntForType() gave that type.
    for (auto& entry : careList_) {
        if (entryType(entry) == 6)
            entry["msgCnt"] = std::to_string(jobRecommendedCount_);
    }
    // The loop walks a copy, because detaching a view alters the set of subviews being walked.
    const auto old = subviews();
    for (const auto& view : old)
        view->removeFromSuperview();
    buildTiles();
    applyDisplayState();
    setFrame({frame().origin.x, frame().origin.y, gridScreenWidth(), rowHeight()});
}

void FunctionGridView::buildTiles()
{
    careView_ = ui::View::create({0, 1, gridScreenWidth(), kTileSide});
    careView_->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    addSubview(careView_);

    const int entries = static_cast<int>(careList_.size());
    const int slots = slotCount(careList_.size());
    // The grid owns the tiles and the button, so their actions hold it weakly; a strong pointer
    // would form a cycle and keep the grid alive.
    std::weak_ptr<ui::View> weak = weakView();
    // Slots past the last entry become plain white tiles that fill up the row: 9 entries leave
    // slots 9 to 11 without icon, title, badge or tap. Slot 5 is column 1, row 1, and lands at
    // (80, 80).
    for (int i = 0; i < slots; ++i) {
        auto tile = ui::View::create({(i % 4) * kTileSide, (i / 4) * kTileSide, kTileSide, kTileSide});
        tile->setBackgroundColor(gfx::Color::white());
        tile->setUserInteractionEnabled(true);
        tile->setTag(kTileTagBase + i);
        careView_->addSubview(tile);
        if (i >= entries)
            continue;
        const fnd::Value& entry = careList_[static_cast<std::size_t>(i)];
        auto tap = ui::TapGestureRecognizer::create();
        tap->addAction([weak, i](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() != ui::GestureRecognizerState::Ended)
                return;
            if (auto self = std::static_pointer_cast<FunctionGridView>(weak.lock()))
                self->careImageClick(i);
        });
        tile->addGestureRecognizer(tap);

        auto icon = ui::ImageView::create(gfx::Rect{18, 10, 45, 45});
        icon->setTag(kIconTagBase + i);
        if (auto image = typeForSubImage(entryText(entry, "typeName")))
            icon->setImage(*image);
        auto title = ui::Label::create({5, 55, 70, 20});
        title->setBackgroundColor(gfx::Color::clear());
        title->setTextAlignment(gfx::TextAlignment::Center);
        title->setFont(gfx::Font::helvetica(12));
        title->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
        title->setText(entryText(entry, "typeName"));
        title->setTag(kTitleTagBase + i);
        tile->addSubview(icon);
        tile->addSubview(title);

        // The badge hangs over the icon's top right corner: it spans 33 to 50 on an icon 45 wide
        // and starts 7 above it. It takes no touches itself, so that it does not get in the way of
        // the tile's tap.
        auto badge = ui::Button::create(ui::ButtonType::System, {33, -7, 17, 17});
        badge->setBackgroundImage(Common::packagePicture("icon_systemnote_reddot"), ui::ControlState::Normal);
        badge->titleLabel()->setFont(gfx::Font::helvetica(11));
        badge->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
        badge->setTitleColor(gfx::Color::white(), ui::ControlState::Normal);
        badge->setTag(kBadgeTagBase + i);
        badge->setUserInteractionEnabled(false);
        icon->addSubview(badge);
        // showBadge() searches careView_ by tag, so the badge must already be attached.
        showBadge(i);
    }

    displayButton_ = ui::Button::create(ui::ButtonType::Custom);
    displayButton_->setAccessibilityLabel("展开");
    displayButton_->setBackgroundImage(Common::packagePicture("more_btn"), ui::ControlState::Normal);
    displayButton_->setBackgroundImage(Common::packagePicture("retract_btn"), ui::ControlState::Selected);
    displayButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<FunctionGridView>(weak.lock()))
                self->disPlayBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(displayButton_);
}

// Sets one badge from its entry's "msgCnt": "3" shows the badge with that text, "0" hides it. It
// needs the views of the last build, and the index must lie inside careList_.
void FunctionGridView::showBadge(int index)
{
    auto badge = std::dynamic_pointer_cast<ui::Button>(careView_->viewWithTag(kBadgeTagBase + index));
    if (!badge)
        return;
    const std::string count = entryText(careList_[static_cast<std::size_t>(index)], "msgCnt");
    if (fnd::intValue(count) >= 1) {
        badge->setTitle(count, ui::ControlState::Normal);
        badge->setHidden(false);
    } else {
        badge->setHidden(true);
    }
}

// Must follow buildTiles(), which leaves the button without a frame and the container one row
// high. Expanded with 9 entries there are 12 slots in 3 rows, so the container is 240 high and the
// button starts at 240; collapsed, both values are 80.
void FunctionGridView::applyDisplayState()
{
    const int entries = static_cast<int>(careList_.size());
    const int slots = slotCount(careList_.size());
    const bool expanded = isDisplayAll_ != 0;
    const double rows = expanded ? slots / 4 : 1;
    displayButton_->setFrame({0, rows * kTileSide, gridScreenWidth(), kButtonHeight});
    careView_->setFrame({0, 1, gridScreenWidth(), rows * kTileSide});
    displayButton_->setSelected(expanded);
    // Named for what a tap on it does.
    displayButton_->setAccessibilityLabel(expanded ? "收起" : "展开");
    for (int i = 0; i < slots; ++i) {
        const bool hidden = i >= 4 && !expanded;
        for (int base : {kTileTagBase, kTitleTagBase, kIconTagBase, kBadgeTagBase}) {
            if (auto view = careView_->viewWithTag(base + i))
                view->setHidden(hidden);
        }
        // The loop above also unhides badges whose count is 0, so the badge of each visible entry
        // is judged by its count again.
        if (i < entries && !hidden)
            showBadge(i);
    }
}

void FunctionGridView::disPlayBtnClick()
{
    isDisplayAll_ = isDisplayAll_ == 0 ? 1 : 0;
    // The row height changes with the state, so the table is reloaded when a callback is set and
    // is expected to bring the tiles back through initCareListUITableCell(). Without a callback
    // the grid rebuilds and resizes itself.
    if (onReloadTable)
        onReloadTable();
    else
        reloadData();
}

std::shared_ptr<gfx::Image> FunctionGridView::typeForSubImage(const std::string& title)
{
    for (const IconSpec& icon : kIcons) {
        if (icon.title == title)
            return Common::fileLoadPNGWithName(icon.image);
    }
    return nullptr;
}

std::optional<std::string> FunctionGridView::convertDate(const std::string& text)
{
    const auto date = fnd::DateFormatter::shared("yyyy-MM-dd HH:mm:ss").dateFromString(text);
    if (!date)
        return std::nullopt;
    // Seconds are dropped, not rounded: 14:05:59 gives 14:05.
    return fnd::DateFormatter::shared("yyyy-MM-dd HH:mm").stringFromDate(*date);
}

void FunctionGridView::careImageClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= careList_.size())
        return;
    const fnd::Value entry = careList_[static_cast<std::size_t>(index)];
    const std::string title = entryText(entry, "typeName");
    const int type = entryType(entry);
    const std::string userId = userIdOrEmpty();
    // Runs for each valid tile before a branch is chosen, so also for tiles without messages and
    // for a user who is not signed in, whose id goes out empty.
    JobRequest::setMsgReadedType(userId, std::to_string(type));

    const std::string webRoot = AppConfig::webRoot();
    if (title == "宣讲会") {
        pageView("38");
        push(CareerTalkViewController::create());
    } else if (title == "招聘会") {
        pageView("39");
        auto fairs = JobTypeViewController::create();
        fairs->setTypeID(3);
        fairs->setFlag(0);
        push(fairs);
    } else if (title == "企业薪资") {
        // logAdds() needs the home screen and is skipped once that is gone; the page view is
        // logged either way.
        if (auto screen = home())
            screen->logAdds("145");
        pageView("145");
        pushWebPage(webRoot + "/salary" + "/salaryIndex");
    } else if (title == "附近工作") {
        pageView("107");
        auto nearby = AroundJobViewController::create();
        nearby->setGeoCoord(HomeLocator::storedGeoCoord());
        push(nearby);
    } else if (type == 4) {
        pageView("109");
        push(EntDynamicViewController::create());
    } else if (title == "企业点评") {
        if (auto screen = home())
            screen->logAdds("144");
        pageView("144");
        pushWebPage(webRoot + "/Salary" + "/commentindex");
    } else if (title == "职位推荐") {
        // A signed-in tap logs "106" and then "40", a signed-out one just "106". The "简历" tile
        // logs "40" as well, so that code counts both.
        pageView("106");
        if (!userId.empty()) {
            pageView("40");
            push(JobRecommendedViewController::initUserId(userId));
        } else {
            pushSignIn();
        }
    } else if (title == "微访谈") {
        pushWebPage(webRoot + "/touch/zt/nwft/index");
    } else if (title == "我的宣讲会") {
        pageView("110");
        // isCustomize() sends the user id without testing it, so sign-in has to be settled here.
        if (!functionGridSession()->isLogin())
            pushSignIn();
        else
            isCustomize();
    } else if (title == "会员升级") {
        if (auto screen = home())
            screen->logAdds("146");
        pageView("146");
        if (!userId.empty())
            pushUpgrade();
        else
            pushSignIn();
    } else if (title == "在线培训") {
        pushWebPage(webRoot + "/touch/zt/pxpd/index");
    } else if (title == "实习兼职") {
        pageView("5");
        // The back item belongs to the screen that pushes, so it is set on the home screen ahead
        // of the push, and it stays there for later pushes.
        if (auto screen = home())
            screen->navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
        auto search = EntPicSearchViewController::initWithKeyWord("");
        search->setPushFlag(0);
        search->setIsParttimeAndInterShip(1);
        push(search);
    } else if (title == "简历") {
        pageView("40");
        auto resume = SumeWebView::create();
        resume->setPopBack([](bool) { });
        resume->setUrlWithFlagsOff(webRoot + "/resume/mynewresume");
        push(resume);
    }
}

// Passing this gate takes both response code 2000 and the gold tier: state "1" then opens the
// talks and "0" the school choice. Any other JSON object, such as one with a missing header,
// another code or an unknown state, ends in the pop-up. Code 2000 with state "1" but isVip_ 0
// shows the pop-up too.
void FunctionGridView::isCustomize()
{
    const fnd::Value body
        = RequestEnvelope::body("/campusTalk/isSub", RequestEnvelope::encipheredParameter({{"userId", userIdOrEmpty()}}));
    auto exchange = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), body);
    exchange->syncPost();
    // Comes before the error check, so it runs for failed exchanges too.
    exchange->recordTraffic();
    if (exchange->error() || !exchange->responseData())
        return;
    const auto reply = fnd::parseJson(exchange->responseText());
    if (!reply || !reply->is_object())
        return;

    // A member missing at one level is carried down as null, so an incomplete reply counts as no
    // success or an empty state instead of ending the method.
    const fnd::Value* header = fnd::member(*reply, "mobileRespHeader");
    const fnd::Value* code = header ? fnd::member(*header, "respCode") : nullptr;
    const fnd::Value* replyBody = fnd::member(*reply, "mobileRespBody");
    const fnd::Value* data = replyBody ? fnd::member(*replyBody, "data") : nullptr;
    const fnd::Value* state = data ? fnd::member(*data, "state") : nullptr;
    const bool success = code && fnd::intValue(*code) == 2000;
    const std::string stateText = state ? fnd::stringValue(*state) : std::string();

    if (success && stateText == "1" && isVip_ == kGoldTier)
        push(CareerTalkListViewController::initWithFlag("0"));
    else if (success && stateText == "0" && isVip_ == kGoldTier)
        pushSelectUniversity();
    else
        showMemberPopup();
}

void FunctionGridView::showMemberPopup()
{
    auto screen = home();
    if (!screen)
        return;
    // The grid keeps the returned layer in checkbgview_, so the two button actions hold the grid
    // weakly to avoid a cycle.
    std::weak_ptr<ui::View> weak = weakView();
    checkbgview_ = MemberPopupView::show(
        *screen->view(),
        [weak] {
            if (auto self = std::static_pointer_cast<FunctionGridView>(weak.lock()))
                self->joinVIPClick();
        },
        [weak] {
            if (auto self = std::static_pointer_cast<FunctionGridView>(weak.lock()))
                self->cancelBtnClick();
        });
}

// Takes down two parts separately: the layer kept in checkbgview_ and the panel, which is looked
// up by tag in the home screen's view. Both are tested first, so a second call does nothing.
void FunctionGridView::cancelBtnClick()
{
    if (checkbgview_) {
        checkbgview_->removeFromSuperview();
        checkbgview_.reset();
    }
    if (auto screen = home()) {
        if (auto panel = screen->view()->viewWithTag(kPopupPanelTag))
            panel->removeFromSuperview();
    }
}

void FunctionGridView::joinVIPClick()
{
    // Asks the session for the tier instead of using isVip_, which is as old as the last
    // setCareListForVip() and may predate an upgrade. For gold, the pop-up is removed before the
    // school choice opens.
    if (functionGridSession()->getVipState(userIdOrEmpty()) == kGoldTier) {
        cancelBtnClick();
        pushSelectUniversity();
    } else {
        pushUpgrade();
    }
}

// Does nothing once the home screen is gone or has no navigation controller. The bottom-bar flag
// has to be set before the push, because the push is what acts on it.
void FunctionGridView::push(const std::shared_ptr<ui::ViewController>& controller) const
{
    auto screen = home();
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    controller->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(controller, true);
}

// Does not go through push(), because the sign-in screen appears without animation and needs the
// home screen as its delegate before it is shown.
void FunctionGridView::pushSignIn() const
{
    auto screen = home();
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(screen);
    signIn->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(signIn, false);
}

void FunctionGridView::pushWebPage(const std::string& address) const
{
    auto page = ShareWebViewController::create();
    page->setUrlWithFlagsOff(address);
    push(page);
}

void FunctionGridView::pushSelectUniversity() const
{
    auto schools = SelectUniversityViewController::create();
    schools->setIsFromCustom(true);
    push(schools);
}

void FunctionGridView::pushUpgrade() const
{
    push(UpgradeViewController::create());
}

void FunctionGridView::pageView(const std::string& code)
{
    PageViewLogManager::sharedPageViewLogManager()->userPVLog(code);
}
