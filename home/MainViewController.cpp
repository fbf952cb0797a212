/*
 * Runs the home screen: a table of four sections filled by tagged requests. Creation starts the
 * locator, which calls back for the nearby search, the city lookup and the career talks; loading
 * the view asks for banners and badge, and appearing asks for recommendations. Replies meet in
 * requestFinished(), where handleReply() swaps the list in question and a table reload shows it,
 * the cell methods reading those same lists. Background work reaches the screen through weak
 * pointers on the main thread. Instances have to come from create(), since the callbacks need a
 * shared owner.
 */
#include "home/MainViewController.h"

#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ColorString.h"
#include "core/UserDataManager.h"
#include "home/AppLinkRouter.h"
#include "home/FirstRunGuide.h"
#include "home/FunctionGridView.h"
#include "home/HomeLayout.h"
#include "home/HomeLocator.h"
#include "home/HomeReplies.h"
#include "home/HomeRequests.h"
#include "home/RecommendedJobsRefresh.h"
#include "home/SchemeCommands.h"
#include "jobs/PartTimeViewController.h"
#include "model/CareerTalk.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/EntJobViewCell.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/ShareViewController.h"
#include "store/JobRecommended.h"
#include "store/PageViewLogManager.h"
#include "store/StatRequest.h"
#include "views/DiscoverViewCell.h"
#include "views/MainCell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr const char* kSearchCellIdentifier = "SearchJobCell";
// This tag and the next let a recycled cell find the view added to it earlier, so they must differ
// from the other tags used inside those cells.
constexpr int kSearchBackdropTag = 7100;
constexpr int kHeadLineTag = 7101;
// The type under which applyRecommendedCount() hands the recommendation count to the grid.
constexpr const char* kRecommendedJobType = "6";

// The fixed texts, icon and line colour of a section's head row. headRowCell() picks the title by
// sign-in state and indexes the table with section - 1, so section 0 has no entry.
struct HeadRow {
    const char* signedInTitle;
    const char* signedOutTitle;
    const char* icon;
    const char* info;
    const char* lineColor;
};

// Sections 1 to 3.
constexpr std::array<HeadRow, 3> kHeadRows { {
    { "职位推荐", "每日高薪", "index-lit-01", "更多", "#40bfbf" },
    { "校园宣讲会", "校园宣讲会", "index-lit-02", "更多", "#ff5d9b" },
    { "附近兼职", "附近兼职", "index-lit-03", "全部", "#6d5cec" },
} };

double mainScreenWidth() { return ui::Screen::main().bounds().size.width; }
double mainScreenHeight() { return ui::Screen::main().bounds().size.height; }

UserDataManager& mainSession() { return *UserDataManager::sharedUserDataManager(); }

void mainPageView(const std::string& code) { PageViewLogManager::sharedPageViewLogManager()->userPVLog(code); }

// Null becomes the empty text here, so labels fed through mainMemberText() stay blank for missing
// and null members alike.
std::string textOf(const fnd::Value& value)
{
    return value.is_null() ? std::string() : fnd::stringValue(value);
}

std::string mainMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? textOf(*value) : std::string();
}

// A missing member counts as 0; a present one is narrowed to int.
int memberInt(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? static_cast<int>(fnd::intValue(*value)) : 0;
}

std::string salaryText(const fnd::Value& minimum, const fnd::Value& maximum)
{
    return Common::getSalaryDescAnd(static_cast<int>(fnd::intValue(minimum)), static_cast<int>(fnd::intValue(maximum)));
}

// The row dictionary of a stored recommendation: the keys section 1 reads.
fnd::Value rowOfRecord(const JobRecommended& record)
{
    return {
        { "jobName", record.jobName() }, { "entName", record.entName() }, { "minSalary", record.minSalary() },
        { "maxSalary", record.maxSalary() }, { "jobType", record.jobType() }, { "jobId", record.jobId() },
    };
}

} // namespace

// Construction takes two steps because created() calls self(), and shared_from_this() works only
// once a shared_ptr owns the object.
std::shared_ptr<MainViewController> MainViewController::create()
{
    auto screen = std::make_shared<MainViewController>();
    screen->created();
    return screen;
}

MainViewController::MainViewController()
{
    // Starts with a future that is already fulfilled, so waiting on badgeFetch_ before findNum()
    // has run returns at once.
    std::promise<void> none;
    none.set_value();
    badgeFetch_ = none.get_future().share();
}

MainViewController::~MainViewController()
{
    // The timer repeats until it is invalidated. It is still null when the view was never loaded.
    if (carouselTimer_)
        carouselTimer_->invalidate();
}

std::shared_ptr<MainViewController> MainViewController::self()
{
    return std::static_pointer_cast<MainViewController>(shared_from_this());
}

void MainViewController::created()
{
    // The closures below hold the screen weakly. The screen owns the locator and the grid, so
    // strong pointers in their callbacks would form a cycle and neither side would ever be
    // destroyed.
    std::weak_ptr<MainViewController> weakSelf = self();
    locator_ = HomeLocator::create();
    locator_->getPartNeighborhood = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->getPartNeighborhood();
    };
    locator_->getCityName = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->getCityName();
    };
    locator_->getSeminar = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->getSeminar();
    };
    // Comes after the three callbacks are set: the locator skips a callback that is empty, and it
    // marks the nearby search as sent even then.
    locator_->start();
    grid_ = FunctionGridView::create(sharedBase());
    grid_->onReloadTable = [weakSelf] {
        if (auto screen = weakSelf.lock(); screen && screen->table())
            screen->table()->reloadData();
    };
    guide_ = FirstRunGuide::create();
    schemeCommands_ = SchemeCommands::create(weakSelf);

    // The promise is shared with the thread and the closure captures nothing else, so the upload
    // can outlive the screen. flowUpload_ becomes ready once it has ended.
    auto uploaded = std::make_shared<std::promise<void>>();
    flowUpload_ = uploaded->get_future().share();
    fnd::detachThread([uploaded] {
        uploadFlow();
        uploaded->set_value();
    });
}

void MainViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    countReload_ = 0;
    initNavBar();
    // Builds the table before any request of this method is sent, so the replies find a table to
    // reload.
    initBody();
    initProgressSub();
    findNum();
    getAdsData();
    std::weak_ptr<MainViewController> weakSelf = self();
    // Repeats at the carousel interval and holds the screen weakly; the destructor ends it.
    carouselTimer_ = fnd::Timer::scheduled(kCarouselInterval, true, [weakSelf](fnd::Timer&) {
        if (auto screen = weakSelf.lock())
            screen->scrollTimer();
    });
    schemeCommands_->viewDidLoad();
}

void MainViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    guide_->isFirstCome();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void MainViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Takes off the back item that searchBtnClick() put in place before pushing the search screen.
    navigationItem().setBackBarButtonItem(nullptr);
    const auto userId = mainSession().getUserId();
    // Both conditions count: a session that is signed in but has no id is treated here as signed
    // out and gets the high-pay list.
    if (mainSession().isLogin() && userId) {
        isVip_ = mainSession().getVipState(*userId);
        // Emptied without a reload, so the table may still ask for the old rows until a reply
        // arrives; the cell and tap methods therefore check their index against the list.
        recommendJobList_.clear();
        getAttentionItem(*userId);
    } else {
        // Signed out there is no recommendation count, so the grid below is given 0 and not the
        // number of the last account.
        jobRecommendedCount_ = 0;
        recommendJobList_.clear();
        getHighPayList();
    }
    grid_->setJobRecommendedCount(jobRecommendedCount_);
    grid_->setCareListForVip(isVip_);
}

void MainViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Runs at each disappearance, also when another screen is pushed; the locator is then left
    // without a manager and later calls have no effect.
    if (locator_)
        locator_->dropLocationManager();
}

void MainViewController::initNavBar()
{
    navigationItem().setTitle(std::string(kNavigationTitle));
    auto share = ui::Button::create(ui::ButtonType::Custom, { mainScreenWidth() - 100, 9, 74, 28 });
    share->setBackgroundImage(Common::packagePicture("icon_Share_Btn"), ui::ControlState::Normal);
    share->setBackgroundImage(Common::packagePicture("icon_Share_Btn"), ui::ControlState::Highlighted);
    share->setAccessibilityLabel("分享");
    std::weak_ptr<MainViewController> weakSelf = self();
    // The closure is kept by the button, which the screen holds through its navigation item, hence
    // the weak pointer.
    share->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(share));
    setAutomaticallyAdjustsScrollViewInsets(false);
}

void MainViewController::initBody()
{
    initTableView();
    table()->setFrame({ 0, 0, mainScreenWidth(), mainScreenHeight() - 50 });
    // The dequeue calls in the cell methods use these same identifiers; a cell class added there
    // needs its registration here.
    table()->registerCellClass<MainCell>(MainCell::kReuseIdentifier);
    table()->registerCellClass<DiscoverViewCell>(DiscoverViewCell::kReuseIdentifier);
    table()->registerCellClass<CareerTalkCell>(CareerTalkCell::kReuseIdentifier);
    table()->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    search_ = ui::Button::create(ui::ButtonType::Custom, { 10, 25, 300, 35 });
    search_->setBackgroundColor(gfx::Color::fromRgb255(0, 0, 0, 0.3));
    search_->setTitle(std::string(kSearchPlaceholder));
    search_->setTitleColor(gfx::Color::white());
    search_->titleLabel()->setFont(gfx::Font::helvetica(12));
    search_->setTitleEdgeInsets({ 0, -170, 0, 0 });
    search_->setCornerRadius(4);
    search_->setClipsToBounds(true);
    auto hint = ui::Label::create({ 50, 7, 110, 20 });
    hint->setFont(gfx::Font::helvetica(12));
    hint->setTextColor(gfx::Color::white());
    hint->setBackgroundColor(gfx::Color::clear());
    search_->addSubview(hint);
    std::weak_ptr<MainViewController> weakSelf = self();
    search_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->searchBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    // Added to the table itself and not to the screen's view, so the button scrolls along with the
    // rows.
    table()->addSubview(search_);
}

int MainViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return HomeLayout::kSectionCount;
}

// The counts for banners and grid stay at their defaults because section 0 has four rows whatever
// they are. The other sections follow the lists as they stand at the moment of the call.
int MainViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    HomeLayout::Counts counts;
    counts.recommendedJobs = recommendJobList_.size();
    counts.careerTalks = seminarList_.size();
    counts.nearbyJobs = jobArray_.size();
    return HomeLayout::rowsInSection(counts, section);
}

double MainViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    HomeLayout::Counts counts;
    counts.banners = adsList_.size();
    // The grid knows its own entries and whether it is expanded, so it gives the height of its row
    // itself; the counts passed on below leave those two fields unset.
    if (indexPath.section == 0 && indexPath.row == 2)
        return grid_->rowHeight();
    return HomeLayout::heightForRow(counts, indexPath.section, indexPath.row);
}

double MainViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return HomeLayout::headerHeight(section);
}

std::shared_ptr<ui::TableViewCell> MainViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    const int section = indexPath.section;
    const int row = indexPath.row;
    if (section == 0) {
        switch (row) {
        case 1:
            return searchRowCell(tableView);
        case 2:
            return gridRowCell();
        case 3:
            return bannerRowCell();
        // Row 0 of the first section lands here and gets a blank cell.
        default:
            return ui::TableViewCell::create();
        }
    }
    if (row == 0)
        return headRowCell(tableView, section);
    // The head takes row 0, so table row 1 shows list entry 0 and row 5 shows entry 4.
    const auto index = static_cast<std::size_t>(row - 1);
    switch (section) {
    case 1:
        return recommendedJobCell(index);
    case 2:
        return careerTalkCell(tableView, index);
    default:
        return nearbyJobCell(tableView, index);
    }
}

std::shared_ptr<ui::TableViewCell> MainViewController::searchRowCell(ui::TableView& tableView)
{
    auto cell = tableView.dequeueReusableCell(kSearchCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kSearchCellIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Worked out anew at each call, so a changed skin or sign-in state shows after the next
    // reload.
    const auto color = HomeLayout::searchRowColor(mainSession().getUserData(), mainSession().isLogin());
    cell->setBackgroundColor(color);
    cell->contentView()->setBackgroundColor(color);
    // Colours what a pull past the top uncovers; one per cell, recoloured on reuse.
    auto backdrop = cell->viewWithTag(kSearchBackdropTag);
    if (!backdrop) {
        // Sits directly above the cell: on a screen 568 points high it spans y from -568 to 0 in
        // the cell's coordinates.
        backdrop = ui::View::create({ 0, -mainScreenHeight(), mainScreenWidth(), mainScreenHeight() });
        backdrop->setTag(kSearchBackdropTag);
        cell->addSubview(backdrop);
    }
    backdrop->setBackgroundColor(color);
    return cell;
}

std::shared_ptr<ui::TableViewCell> MainViewController::gridRowCell()
{
    auto cell = ui::TableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The grid needs the current count before it fills the cell in the next step.
    grid_->setJobRecommendedCount(jobRecommendedCount_);
    grid_->initCareListUITableCell(*cell);
    return cell;
}

// Told as the carousel moves, so that picture views exist only around the banner shown: a reply
// may list thousands of banners.
class MainViewController::BannerPager final : public ui::ScrollViewDelegate {
public:
    explicit BannerPager(std::weak_ptr<MainViewController> screen)
        : screen_(std::move(screen))
    {
    }

    void scrollViewDidScroll(ui::ScrollView&) override
    {
        if (auto screen = screen_.lock())
            screen->showBannerPages();
    }

private:
    // Weak because the screen owns the pager through bannerPager_.
    std::weak_ptr<MainViewController> screen_;
};

std::shared_ptr<ui::TableViewCell> MainViewController::bannerRowCell()
{
    // Every reply reloads the table; the carousel keeps its page (and the timer its phase)
    // unless the banner list itself changed.
    if (bannerCell_ && bannerCellAds_ == adsList_)
        return bannerCell_;
    auto cell = ui::TableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Cell and list are remembered together, before the empty check, so an empty list is cached
    // like any other. The comparison above is by content: a reply with equal banners keeps the
    // cell.
    bannerCell_ = cell;
    bannerCellAds_ = adsList_;
    if (adsList_.empty()) {
        // Without a scroll view both scrollTimer() and showBannerPages() return early.
        adsScroll_.reset();
        return cell;
    }
    const double width = mainScreenWidth();
    adsScroll_ = ui::ScrollView::create({ 0, 0, width, HomeLayout::kBannerHeight });
    cell->contentView()->addSubview(adsScroll_);
    adsScroll_->setPagingEnabled(true);
    // One screen width per banner: three banners on a width of 320 give 960 points to scroll
    // through.
    adsScroll_->setContentSize({ width * static_cast<double>(adsList_.size()), HomeLayout::kBannerHeight });
    // One pager serves all carousels built over the screen's life; it refers to the screen and not
    // to a particular scroll view.
    if (!bannerPager_)
        bannerPager_ = std::make_shared<BannerPager>(self());
    adsScroll_->setDelegate(bannerPager_);
    // Called by hand once, as a new carousel has not scrolled yet and the pager has not been told
    // anything.
    showBannerPages();
    return cell;
}

// Keeps picture views for the page shown and its direct neighbours. Views outside that window are
// removed and missing ones inside it are built, so repeated calls at the same offset change
// nothing.
void MainViewController::showBannerPages()
{
    if (!adsScroll_ || adsList_.empty())
        return;
    const double width = mainScreenWidth();
    const std::size_t count = adsList_.size();
    // Rounds to the nearest page: at width 320 an offset of 400 is 1.25 pages, so page 1 counts as
    // shown and pages 0 to 2 are kept.
    const double page = std::round(adsScroll_->contentOffset().x / width);
    // A pull past either end gives a page outside the list, which is clamped to the first or last
    // banner. count - 1 does not wrap, as an empty list has returned above.
    const std::size_t shown = static_cast<std::size_t>(std::clamp(page, 0.0, static_cast<double>(count - 1)));
    const std::size_t first = shown == 0 ? 0 : shown - 1;
    const std::size_t last = std::min(count - 1, shown + 1);
    // Turns a view's tag back into its banner index. Subviews whose tag lies outside the banner
    // range give nothing and are left in place by the loop below.
    auto indexOf = [count](const ui::View& view) -> std::optional<std::size_t> {
        const int index = view.tag() - kBannerTagBase;
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            return std::nullopt;
        return static_cast<std::size_t>(index);
    };
    // Held as a separate list, because removing a view changes the scroll view's own.
    const auto pages = adsScroll_->subviews();
    for (const auto& view : pages) {
        if (auto index = indexOf(*view); index && (*index < first || *index > last))
            view->removeFromSuperview();
    }
    for (std::size_t index = first; index <= last; ++index) {
        // The tag test keeps a page that is already there from being added a second time.
        if (!adsScroll_->viewWithTag(kBannerTagBase + static_cast<int>(index)))
            adsScroll_->addSubview(bannerPage(index));
    }
}

// `index` must lie inside adsList_, which the window in showBannerPages() ensures. The page is
// placed at index times the width, so banner 2 on a width of 320 starts at x 640.
std::shared_ptr<ui::View> MainViewController::bannerPage(std::size_t index)
{
    const double width = mainScreenWidth();
    const auto& banner = adsList_[index];
    auto picture = ui::ImageView::create(
        gfx::Rect { static_cast<double>(index) * width, 0, width, HomeLayout::kBannerHeight });
    // Image views ignore touches by default, so the tap recogniser below depends on this.
    picture->setUserInteractionEnabled(true);
    picture->setTag(kBannerTagBase + static_cast<int>(index));
    const auto address = HomeReplies::pictureAddress(mainMemberText(banner, "img"), AppConfig::webRoot());
    // A banner without a usable address keeps its caption and its tap and merely shows no picture.
    if (!address.empty())
        ui::ImageLoader::setImageWithURL(picture, address);
    std::weak_ptr<MainViewController> weakSelf = self();
    // The banner is identified by the tag of the tapped view, so the closure need not hold the
    // picture, which would tie the two into a cycle.
    auto tap = ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer& recognizer) {
        auto screen = weakSelf.lock();
        auto tapped = recognizer.view();
        if (screen && tapped)
            screen->clickWebView(tapped->tag());
    });
    picture->addGestureRecognizer(tap);
    auto caption = ui::Label::create({ 0, 130, width, 30 });
    caption->setBackgroundColor(gfx::Color::fromRgb255(0, 0, 0, 0.6));
    caption->setText("     " + mainMemberText(banner, "title"));
    caption->setFont(gfx::Font::helvetica(12));
    caption->setTextColor(gfx::Color::white());
    picture->addSubview(caption);
    return picture;
}

std::shared_ptr<ui::TableViewCell> MainViewController::headRowCell(ui::TableView& tableView, int section)
{
    // Valid for sections 1 to 3 only; the caller has already dealt with section 0, for which the
    // subtraction would leave the table.
    const auto& head = kHeadRows[static_cast<std::size_t>(section - 1)];
    auto cell = std::dynamic_pointer_cast<DiscoverViewCell>(
        tableView.dequeueReusableCell(DiscoverViewCell::kReuseIdentifier, { section, 0 }));
    if (!cell)
        cell = DiscoverViewCell::create();
    // Only the title depends on the sign-in state; icon, info text and line colour are the same
    // for both.
    const bool signedIn = mainSession().isLogin();
    cell->titleLab()->setText(signedIn ? head.signedInTitle : head.signedOutTitle);
    cell->titleLab()->setFont(gfx::Font::helvetica(14));
    cell->iconView()->setImage(Common::packagePicture(head.icon));
    cell->infoLab()->setText(head.info);
    cell->infoLab()->setFont(gfx::Font::helvetica(13));
    // Only x changes; y and size stay as the cell set them.
    auto info = cell->infoLab()->frame();
    info.origin.x = 150;
    cell->infoLab()->setFrame(info);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // One line per cell, recoloured on reuse.
    auto line = cell->viewWithTag(kHeadLineTag);
    if (!line) {
        line = ui::View::create({ 0, 39, mainScreenWidth(), 1 });
        line->setTag(kHeadLineTag);
        cell->addSubview(line);
    }
    line->setBackgroundColor(colorWithHexString(head.lineColor));
    return cell;
}

std::shared_ptr<ui::TableViewCell> MainViewController::recommendedJobCell(std::size_t index)
{
    auto cell = MainCell::create();
    // The list may have been cleared since the last row count, as viewDidAppear() does without a
    // reload; an empty cell then bridges the time to the next one.
    if (index >= recommendJobList_.size())
        return cell;
    const auto& job = recommendJobList_[index];
    auto name = cell->jobNameLab()->frame();
    name.size.width = 280;
    cell->jobNameLab()->setFrame(name);
    cell->jobNameLab()->setText(mainMemberText(job, "jobName"));
    cell->companyLab()->setText(mainMemberText(job, "entName"));
    const auto* minimum = fnd::member(job, "minSalary");
    const auto* maximum = fnd::member(job, "maxSalary");
    // A missing bound goes in as a null value, which salaryText() reads with intValue() like a
    // present one.
    cell->salaryLab()->setText(salaryText(minimum ? *minimum : fnd::Value(), maximum ? *maximum : fnd::Value()));
    return cell;
}

std::shared_ptr<ui::TableViewCell> MainViewController::careerTalkCell(ui::TableView& tableView, std::size_t index)
{
    // The index path is rebuilt from the entry: section 2, and one row further because of the
    // head.
    auto cell = std::dynamic_pointer_cast<CareerTalkCell>(
        tableView.dequeueReusableCell(CareerTalkCell::kReuseIdentifier, { 2, static_cast<int>(index) + 1 }));
    if (!cell)
        cell = CareerTalkCell::create();
    if (index >= seminarList_.size())
        return cell;
    const auto& talk = *seminarList_[index];
    // An absent text is written as "", which also wipes what a recycled cell showed before.
    cell->titleLabel()->setText(talk.careerTalkName().value_or(""));
    cell->timeLabel()->setText(talk.startTime().value_or(""));
    cell->areaLabel()->setText(talk.cityName().value_or(""));
    cell->schoolLabel()->setText(talk.universityName().value_or(""));
    // Lays three labels out from left to right, each starting from the right edge of the one
    // before. With the time at x 15 and 100 wide, the area starts at 125 and ends at 185, and the
    // school starts at 190.
    auto time = cell->timeLabel()->frame();
    time.size.width = 100;
    cell->timeLabel()->setFrame(time);
    auto area = cell->areaLabel()->frame();
    area.origin.x = time.maxX() + 10;
    area.size.width = 60;
    cell->areaLabel()->setFrame(area);
    cell->schoolLabel()->setFrame({ area.maxX() + 5, area.origin.y, 90, area.size.height });
    return cell;
}

std::shared_ptr<ui::TableViewCell> MainViewController::nearbyJobCell(ui::TableView& tableView, std::size_t index)
{
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(
        tableView.dequeueReusableCell(EntJobViewCell::kReuseIdentifier, { 3, static_cast<int>(index) + 1 }));
    if (!cell)
        cell = EntJobViewCell::create();
    // Guards against a row count older than the current list, as in the other list cells.
    if (index >= jobArray_.size())
        return cell;
    cell->fillNearbyJob(jobArray_[index]);
    return cell;
}

void MainViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int section = indexPath.section;
    const int row = indexPath.row;
    // For row 0 this wraps to the largest std::size_t, so the branches below test the row before
    // they use it.
    const auto entry = static_cast<std::size_t>(row - 1);
    switch (section) {
    case 1: {
        // Read at the moment of the tap; it decides the page-view code and which screen the head
        // row opens.
        const bool signedIn = mainSession().isLogin();
        if (row == 0) {
            mainPageView(signedIn ? "106" : "105");
            if (signedIn)
                push(JobRecommendedViewController::initUserId(mainSession().getUserId().value_or("")));
            else
                push(AdvancedJobsViewController::create());
            return;
        }
        if (entry >= recommendJobList_.size())
            return;
        // Opening an entry is logged in this branch for signed-out users only; the head row above
        // logs in both states.
        if (!signedIn)
            mainPageView("36");
        const auto& job = recommendJobList_[entry];
        auto detail = PartTimeViewController::create();
        detail->setTypeID(memberInt(job, "jobType"));
        detail->setJobID(mainMemberText(job, "jobId"));
        push(detail);
        return;
    }
    case 2:
        if (row == 0) {
            push(CareerTalkViewController::create());
        } else if (entry < seminarList_.size()) {
            push(CareerTalkDetailViewController::initWithCaeerTalk(*seminarList_[entry]));
        }
        return;
    case 3:
        if (row == 0) {
            auto nearby = AroundJobViewController::create();
            // Read from the defaults at the tap, so it is the latest stored coordinate, or "" when
            // there is no valid pair.
            nearby->setGeoCoord(HomeLocator::storedGeoCoord());
            nearby->setIsPartTime(true);
            push(nearby);
        } else if (entry < jobArray_.size()) {
            const auto& job = jobArray_[entry];
            auto detail = PartTimeViewController::create();
            detail->setTypeID(static_cast<int>(job.typeNumber()));
            detail->setJobID(std::string(job.jobId()));
            push(detail);
        }
        return;
    default:
        return;
    }
}

// Common way to open a screen from here. Without a navigation controller, or with a null screen,
// nothing happens.
void MainViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation || !screen)
        return;
    // Has to be set before the push, since the navigation controller looks at it when the
    // transition starts.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

void MainViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    push(signIn);
}

void MainViewController::rightNavItemClicked()
{
    // Asks for the id and not for isLogin(); without one the sign-in screen takes the place of the
    // share screen and no page view is logged.
    if (!mainSession().getUserId()) {
        pushSignIn();
        return;
    }
    mainPageView("101");
    auto share = ShareViewController::create();
    share->setKey(kShareKey);
    push(share);
}

void MainViewController::searchBtnClick()
{
    mainPageView("30");
    // An item with an empty title, so the search screen's back button carries no text.
    // viewDidAppear() removes it on return.
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string(), ui::BarButtonItemStyle::Plain));
    auto searchScreen = EntPicSearchViewController::initWithKeyWord("");
    searchScreen->setPushFlag(1);
    push(searchScreen);
}

void MainViewController::scrollTimer()
{
    // Null until the banner row has been built with at least one banner, although the timer
    // already runs from viewDidLoad().
    if (!adsScroll_)
        return;
    const auto next = HomeLayout::nextCarouselOffset(adsScroll_->contentOffset().x, mainScreenWidth(), adsList_.size());
    if (!next)
        return;
    // bannerRowCell() may replace the carousel when the list changes, so the animation must
    // neither keep the old one alive nor assume that it still exists.
    std::weak_ptr<ui::ScrollView> weakScroll = adsScroll_;
    const gfx::Point target { *next, 0 };
    ui::View::animate(kCarouselStepSeconds, [weakScroll, target] {
        if (auto scroll = weakScroll.lock())
            scroll->setContentOffset(target);
    });
}

// Collects the unread counts on a worker and shows their sum on the "me" tab. badgeFetch_ is
// replaced first, so that whoever waits on it waits for this run; the promise is fulfilled on both
// paths.
void MainViewController::findNum()
{
    auto done = std::make_shared<std::promise<void>>();
    badgeFetch_ = done->get_future().share();
    // The worker holds the screen only weakly and reaches it on the main thread alone, so the
    // screen never ends on the worker.
    std::weak_ptr<MainViewController> weakSelf = self();
    // Wraps work for the main queue: the screen is looked up when the work runs, and the work is
    // dropped if the screen has gone by then.
    auto onMain = [weakSelf](std::function<void(MainViewController&)> work) {
        fnd::DispatchQueue::main().async([weakSelf, work = std::move(work)] {
            if (auto screen = weakSelf.lock())
                work(*screen);
        });
    };
    // The counts come back as return values, so fetching them on the main thread would hold it up
    // until they arrive.
    fnd::DispatchQueue::global().async([onMain, done] {
        auto manager = UserDataManager::sharedUserDataManager();
        const auto userId = manager->getUserId();
        if (!manager->isLogin() || !userId) {
            // Signed out there is nothing to fetch. The return matters, as fulfilling a promise
            // twice throws.
            done->set_value();
            return;
        }
        // Queued on the main queue ahead of the block that hides it, and that queue keeps its
        // order, so the overlay cannot be hidden before it is shown.
        onMain([](MainViewController& screen) { screen.startLoadingAnimationSub(HomeRequests::kBadgeOverlay); });
        UserRequest::applyChangeCount(*userId);
        manager->getVipState(*userId);
        const auto messages = UserRequest::changeMsgCount(*userId);
        const auto viewers = UserRequest::changeWhoSeeMeCount(*userId);
        const auto* unread = fnd::member(messages, "sysMsgCount");
        // Adds system messages and viewers: 3 and 2 make the badge "5", and a sum of 0 leaves
        // none. A reply without "sysMsgCount" counts as 0 messages.
        const long long total = (unread ? fnd::intValue(*unread) : 0) + viewers;
        // Handed over without waiting: the main thread need not be turning for the fetch to end.
        onMain([total](MainViewController& screen) {
            auto tabs = screen.tabBarController();
            // The tab bar may be absent or hold fewer tabs than expected; the size test comes
            // before the index is used.
            if (tabs && tabs->viewControllers().size() > static_cast<std::size_t>(kMeTabIndex))
                tabs->viewControllers()[kMeTabIndex]->tabBarItem()->setBadgeValue(HomeLayout::badgeValue(total));
            // Outside the tab test, so the overlay goes away even when there is no tab to mark.
            screen.hidLoadingAnimationSubWithTag(HomeRequests::kBadgeOverlay);
        });
        // Marks the end of the fetch only; the badge itself may still be waiting in the main
        // queue.
        done->set_value();
    });
}

void MainViewController::countIsNeedTableReload()
{
    ++countReload_;
    // The locator starts during creation, so a reply can arrive before the view is loaded and the
    // table exists; its data is kept and shown once the table loads.
    if (table())
        table()->reloadData();
    countReload_ = 0;
    isFirstLoad_ = true;
}

void MainViewController::clickWebView(int tag)
{
    // The router takes the banners as one array value. The tag goes along as it stands, with
    // kBannerTagBase still included.
    fnd::Value banners = fnd::Value::array();
    for (const auto& banner : adsList_)
        banners.push_back(banner);
    AppLinkRouter::routeBannerTap(banners, tag, self());
}

// Shared path of the tagged requests: look up the method, show the overlay, encipher, record and
// start. An unknown tag returns before the overlay appears, since no reply would come to hide it.
void MainViewController::send(int tag, const fnd::Value& parameters)
{
    const auto method = HomeRequests::method(tag);
    if (!method)
        return;
    if (HomeRequests::showsOverlay(tag))
        startLoadingAnimationSub(HomeRequests::overlayIdentifier(tag));
    // Enciphered once and used twice, for the request and for the recorded body, so the measured
    // upload matches what is sent.
    const auto parameter = Common::desEncryptionParma(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, tag, *method);
    // Recorded before the start, so the entry is there when the reply comes. The raw pointer
    // serves as a key and is not followed; both reply handlers erase it.
    sent_[request.get()] = { RequestEnvelope::body(*method, parameter) };
    request->startAsynchronous();
}

void MainViewController::getAdsData()
{
    send(HomeRequests::Ads, HomeRequests::parameters(HomeRequests::Ads));
}

void MainViewController::getHighPayList()
{
    send(HomeRequests::HighPay, HomeRequests::parameters(HomeRequests::HighPay));
}

// The id is passed in by viewDidAppear(), which has already checked that the user is signed in.
void MainViewController::getAttentionItem(const std::string& userId)
{
    send(HomeRequests::AttentionItem, HomeRequests::parameters(HomeRequests::AttentionItem, userId));
}

// Reached through the locator once it has stored the located city, from which the parameters take
// their region code.
void MainViewController::getSeminar()
{
    send(HomeRequests::Seminar, HomeRequests::parameters(HomeRequests::Seminar));
}

// Called through the locator after a fix; the coordinate is read from the defaults while the
// parameters are built.
void MainViewController::getPartNeighborhood()
{
    send(HomeRequests::PartNeighborhood, HomeRequests::parameters(HomeRequests::PartNeighborhood));
}

void MainViewController::getCityName()
{
    send(HomeRequests::CityName, HomeRequests::parameters(HomeRequests::CityName));
}

// Handles a completed exchange: hides the overlay, books the traffic, lets handleReply() take the
// data if the reply is judged a success, and reloads. After an unsuccessful reply the old lists
// stay as they were.
void MainViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    const int tag = request->tag();
    hidLoadingAnimationSubWithTag(HomeRequests::overlayIdentifier(tag));
    // The recorded body is measured before the entry is erased, as `found` is invalid afterwards.
    // A request without an entry is simply not booked.
    if (auto found = sent_.find(request.get()); found != sent_.end()) {
        ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(found->second.body),
                                           request->responseData().size());
        sent_.erase(found);
    }
    if (!request->error()) {
        const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
        if (judged.succeeded())
            handleReply(tag, judged.data);
    }
    // Runs whether or not the reply was accepted, so lists cleared before sending also disappear
    // from the table.
    countIsNeedTableReload();
}

void MainViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    sent_.erase(request.get());
    countIsNeedTableReload();
    hidLoadingAnimationSubWithTag(HomeRequests::overlayIdentifier(request->tag()));
    // Only the banner request raises the alert, so a lost connection that fails several requests
    // at once does not stack up several of them.
    if (request->tag() == HomeRequests::Ads) {
        Common::alerViewTip(kNetworkAlertText);
    }
}

// Expects data from a reply already judged successful. Lists are replaced whole and not merged, so
// a reply without its list empties the section.
void MainViewController::handleReply(int tag, const fnd::Value& data)
{
    switch (tag) {
    case HomeRequests::Ads:
        adsList_ = HomeReplies::banners(data);
        break;
    case HomeRequests::HighPay:
        recommendJobList_ = HomeReplies::highPayJobs(data);
        break;
    case HomeRequests::AttentionItem:
        handleAttentionItems(data);
        break;
    case HomeRequests::Seminar:
        seminarList_ = HomeReplies::careerTalks(data);
        break;
    case HomeRequests::PartNeighborhood:
        // `data` is const here, so this picks the overload that reads the jobs without taking them
        // out of the reply.
        jobArray_ = HomeReplies::nearbyJobs(data);
        countIsNeedTableReload();
        break;
    case HomeRequests::CityName:
        // Leads on to a new request: the locator stores the city and then calls getSeminar(),
        // which sends from within this reply.
        if (locator_)
            locator_->applyCityReply(data);
        break;
    default:
        break;
    }
}

// First hands the message counts to the grid, then decides whether the recommendations come from
// the store or have to be fetched.
void MainViewController::handleAttentionItems(const fnd::Value& data)
{
    if (const auto* attentions = fnd::member(data, "attentions"); attentions && attentions->is_array()) {
        for (const auto& item : *attentions) {
            const auto* count = fnd::member(item, "msgCnt");
            // Entries without a positive count are passed over, so the grid is not told of a zero.
            if (!count || fnd::intValue(*count) <= 0)
                continue;
            if (const auto* type = fnd::member(item, "type"))
                grid_->setMsgCntForType(fnd::stringValue(*type), fnd::stringValue(*count));
        }
    }
    const auto userId = mainSession().getUserId();
    // The provisional record of a QQ account being bound has no id to keep a refresh under.
    if (!userId || userId->empty())
        return;
    // One point in time serves both the decision and the later storing of the reply, even if the
    // reply takes a while.
    const auto now = fnd::Date::now();
    if (RecommendedJobsRefresh::prepare(*userId, now) == RecommendedJobsRefresh::Step::Fetch) {
        getJobRecordWithNowDate(*userId, now);
        return;
    }
    // The count goes first because getJobRecommand() ends with a reload, which then shows the new
    // count and the new rows together.
    applyRecommendedCount(*userId);
    getJobRecommand(*userId);
}

// Reads the count from the store and gives it to the grid twice, as its recommendation number and
// as the message count of one entry. Anything that changes the store has to run before this.
void MainViewController::applyRecommendedCount(const std::string& userId)
{
    jobRecommendedCount_ = JobRecommended::getReadStateNum(userId);
    grid_->setJobRecommendedCount(jobRecommendedCount_);
    grid_->setMsgCntForType(kRecommendedJobType, std::to_string(jobRecommendedCount_));
}

// Fetches new recommendations and stores them, then continues as for stored ones. `userId` and
// `now` are captured by value because the reply comes after this method has returned.
void MainViewController::getJobRecordWithNowDate(const std::string& userId, fnd::Date now)
{
    startLoadingAnimationSub(HomeRequests::kJobRecoOverlay);
    const auto envelope = Common::setRequestBodyWithMethod({ { "userId", userId } }, HomeRequests::kJobRecoMethod);
    std::weak_ptr<MainViewController> weakSelf = self();
    Common::newOperationManager()->post(
        "", envelope,
        [weakSelf, userId, now](const fnd::Value& reply) {
            // If the screen has gone, the reply is dropped before anything is stored.
            auto screen = weakSelf.lock();
            if (!screen)
                return;
            // Must come first: the count and the rows below are both read back from the store that
            // this fills.
            RecommendedJobsRefresh::applyReply(userId, reply, now);
            screen->applyRecommendedCount(userId);
            // The rows are those of whoever is signed in now, which may no longer be the user who
            // asked; without a current id the asking user is used.
            screen->getJobRecommand(mainSession().getUserId().value_or(userId));
            screen->hidLoadingAnimationSubWithTag(HomeRequests::kJobRecoOverlay);
        },
        [weakSelf](const net::Error&) {
            auto screen = weakSelf.lock();
            if (!screen)
                return;
            // viewDidAppear() cleared the list before this exchange, so the reload shows the
            // section without rows.
            screen->countIsNeedTableReload();
            screen->hidLoadingAnimationSubWithTag(HomeRequests::kJobRecoOverlay);
        });
}

// Rebuilds section 1 from the stored records, up to the list limit of five, in the order the store
// returns them. With no records the section becomes empty.
void MainViewController::getJobRecommand(const std::string& userId)
{
    recommendJobList_.clear();
    for (const auto& record : JobRecommended::getJobRecommended(userId)) {
        if (recommendJobList_.size() == HomeReplies::kListLimit)
            break;
        recommendJobList_.push_back(rowOfRecord(*record));
    }
    countIsNeedTableReload();
}

// The reference belongs to grid_, which exists from created() on; it should not be kept longer
// than the screen.
const fnd::Value& MainViewController::careList() const
{
    return grid_->careList();
}

// Runs on the detached thread started in created() and therefore uses no member of the screen.
void MainViewController::uploadFlow()
{
    StatRequest::uploadFlow();
}

// Passes the picked city on to the locator, which updates the defaults and the session. No request
// is sent from here.
void MainViewController::setSelectCityWithNar(const fnd::Value& city)
{
    if (locator_)
        locator_->setSelectCityWithNar(city);
}
