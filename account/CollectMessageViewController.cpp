/*
 * Fetches the user's favourites in index windows, shows them in a table and opens the detail
 * screen that fits the tapped row. searchParams_ holds the window loaded so far: a reload asks
 * from 0 to its end and replaces the list, while a pull asks for the window after it and appends.
 * Requests run through calls_ on copies of the parameters, and their results change the list on
 * the screen. favouriteOf() turns a raw entry into its kind, texts and id, which both the cells
 * and the taps use. pageIndex_ doubles as the end mark: at -1 pulls are refused until a reload
 * succeeds.
 */
#include "account/CollectMessageViewController.h"

#include "account/CollectMessageCell.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/JobFairDetailViewController.h"
#include "campus/TravelDetailViewController.h"
#include "community/ArticleDetailViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "model/CareerTalk.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"

#include <array>

namespace {

constexpr const char* kCollectReloadKind = "reload";
constexpr const char* kCollectPullKind = "pull";
constexpr int kCollectFirstEnd = 20;
// Added to a page's first index to get its last one. Both ends count, so a page starting at 21
// ends at 40 and spans twenty entries.
constexpr int kCollectPageSpan = 19;

// Tells for one kind which member of the entry holds its record and which keys of that record give
// the two lines and the id.
struct FavouriteRow {
    CollectMessageViewController::Favourite::Kind kind;
    const char* record;
    const char* firstLine;
    const char* secondLine;
    const char* id;
};

using FavouriteKind = CollectMessageViewController::Favourite::Kind;
// Career talks and job fairs share the same record and keys, so only the kind tells them apart. A
// new kind needs a row here, a case in collectKindOf() and one in detailScreenOf().
constexpr std::array<FavouriteRow, 5> kFavouriteRows{{
    {FavouriteKind::Job, "jobInfo", "jobName", "entName", "jobId"},
    {FavouriteKind::CareerTalk, "recruitInfo", "jobName", "entName", "jobId"},
    {FavouriteKind::JobFair, "recruitInfo", "jobName", "entName", "jobId"},
    {FavouriteKind::Article, "articleInfo", "title", "address", "articleId"},
    {FavouriteKind::Travel, "travelInfo", "travelName", "regionName", "travelId"},
}};

// A missing key and a null value both give an empty text, so callers need no check of their own.
std::string collectText(const fnd::Value& record, std::string_view key)
{
    const auto* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

// The job record is looked at first and wins over the type: an entry with a jobInfo object and
// collectType 8 is still a job. A missing or unlisted type also falls back to Job.
FavouriteKind collectKindOf(const fnd::Value& entry)
{
    const auto* job = fnd::member(entry, "jobInfo");
    if (job && job->is_object())
        return FavouriteKind::Job;
    const auto* type = fnd::member(entry, "collectType");
    switch (type ? fnd::intValue(*type) : 0) {
    case 2:
        return FavouriteKind::CareerTalk;
    case 3:
        return FavouriteKind::JobFair;
    case 8:
        return FavouriteKind::Article;
    case 9:
        return FavouriteKind::Travel;
    default:
        return FavouriteKind::Job;
    }
}

// An answer without a proper list counts as an empty one: after a reload it shows the empty text,
// after a pull it ends the paging.
std::vector<fnd::Value> collectListOf(const fnd::Value& data)
{
    const auto* list = fnd::member(data, "collectList");
    if (!list || !list->is_array())
        return {};
    return {list->begin(), list->end()};
}

} // namespace

CollectMessageViewController::Favourite CollectMessageViewController::favouriteOf(const fnd::Value& entry)
{
    Favourite favourite;
    favourite.kind = collectKindOf(entry);
    for (const auto& row : kFavouriteRows) {
        if (row.kind != favourite.kind)
            continue;
        const auto* record = fnd::member(entry, row.record);
        // The kind stays set but hasRecord stays false, which is what makes detailScreenOf()
        // return nothing for this entry.
        if (!record || !record->is_object())
            break;
        favourite.hasRecord = true;
        favourite.firstLine = collectText(*record, row.firstLine);
        favourite.secondLine = collectText(*record, row.secondLine);
        favourite.id = collectText(*record, row.id);
        break;
    }
    return favourite;
}

std::shared_ptr<ui::ViewController> CollectMessageViewController::detailScreenOf(const Favourite& favourite)
{
    if (!favourite.hasRecord)
        return nullptr;
    switch (favourite.kind) {
    case Favourite::Kind::CareerTalk: {
        CareerTalk talk;
        talk.setCareerTalkId(favourite.id);
        talk.setCareerTalkName(favourite.firstLine);
        return CareerTalkDetailViewController::initWithCaeerTalk(std::move(talk));
    }
    case Favourite::Kind::JobFair: {
        auto fair = JobFairDetailViewController::create();
        fair->setRecruitId(favourite.id);
        return fair;
    }
    case Favourite::Kind::Article: {
        auto article = ArticleDetailViewController::create();
        article->setArticleID(favourite.id);
        article->setFlag(1);
        return article;
    }
    case Favourite::Kind::Travel: {
        auto travel = TravelDetailViewController::create();
        travel->setTravelJobID(favourite.id);
        return travel;
    }
    // Jobs leave the switch and are handled below it, so every path of the function returns a
    // screen.
    case Favourite::Kind::Job:
        break;
    }
    auto job = PartTimeViewController::create();
    job->setJobID(favourite.id);
    return job;
}

std::shared_ptr<CollectMessageViewController> CollectMessageViewController::create()
{
    auto screen = std::make_shared<CollectMessageViewController>();
    // The window starts as 0 to 20. The indexes are kept as text and turned into numbers only when
    // the next page is worked out.
    screen->searchParams_ = {{"userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("")},
                             {"beginIndex", "0"},
                             {"endIndex", std::to_string(kCollectFirstEnd)}};
    return screen;
}

void CollectMessageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The table runs under the bar and lets its rows start below it.
    setAutomaticallyAdjustsScrollViewInsets(true);
    setTitle(std::string("收藏信息"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 0, bounds.width(), bounds.height()});
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addFooter();

    tips_ = ui::Label::create();
    tips_->setText(kEmptyText);
    tips_->setFont(gfx::Font::helvetica(15));
    tips_->setTextColor(gfx::Color::gray());
    tips_->setTextAlignment(gfx::TextAlignment::Center);
    tips_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    tips_->setNumberOfLines(0);
    const auto size = gfx::TextMeasurer::current()
                          ->measure(kEmptyText, tips_->font(), {210, gfx::LineBreakMode::WordWrap, 0, 200})
                          .size;
    // Centres the text on x 160 by its measured width: a text 100 wide starts at 110.
    tips_->setFrame({160 - size.width / 2, bounds.height() / 2 - 80, size.width, size.height});
    tips_->setHidden(true);
    view()->addSubview(tips_);
    initProgress();
}

void CollectMessageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void CollectMessageViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // This also runs on the way back from a detail screen, so a favourite dropped there can leave
    // the list.
    getServerData();
}

void CollectMessageViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Only leaving the navigation stack cancels the requests. When a detail screen is pushed on
    // top, they go on and may still update the list.
    if (isMovingFromParentViewController())
        calls_.cancelAll();
}

void CollectMessageViewController::didReceiveMemoryWarning()
{
    if (footer())
        footer()->detach();
    BaseViewController::didReceiveMemoryWarning();
}

void CollectMessageViewController::getServerData()
{
    // Only the start goes back to 0; the end stays where the last successful pull put it. After
    // one pull the window 21 to 40 thus becomes 0 to 40, and the reload brings both pages at once.
    searchParams_["beginIndex"] = "0";
    // The reload covers whatever a pending pull would have brought.
    calls_.cancel(kCollectPullKind);
    // The parameters are copied into the worker's function, so later changes to searchParams_ on
    // the main thread do not reach a request already out.
    calls_.start(
        *this, kCollectReloadKind, [params = searchParams_] { return UserRequest::getUserCollectList(params); },
        [](CollectMessageViewController& self, std::optional<fnd::Value> data) {
            // A failed reload only alerts: the old list, the window and the end mark all stay.
            if (!data) {
                alertNetwork();
                return;
            }
            // A successful reload lifts the end mark, so pulls may look for further entries again.
            if (self.pageIndex_ < 0)
                self.pageIndex_ = 0;
            self.collectData_ = std::move(*data);
            self.updateTable(collectListOf(self.collectData_));
        });
    table()->reloadData();
}

void CollectMessageViewController::BdhDtmIShZYWTJbd()
{
    // A pull is refused after an empty page and while either request is out. Since a reload in
    // turn cancels a pending pull, a page is not appended to a list that is being replaced.
    if (pageIndex_ < 0 || calls_.running(kCollectReloadKind) || calls_.running(kCollectPullKind))
        return;
    const auto* end = fnd::member(searchParams_, "endIndex");
    // The next page starts one past the current end: an end of 20 gives 21 to 40, an end of 40
    // gives 41 to 60.
    const int next = static_cast<int>(end ? fnd::intValue(*end) : kCollectFirstEnd) + 1;
    // The new window goes into a copy. If the request fails, searchParams_ still describes what is
    // loaded, and the next pull asks for the same page again.
    fnd::Value params = searchParams_;
    params["beginIndex"] = std::to_string(next);
    params["endIndex"] = std::to_string(next + kCollectPageSpan);
    calls_.start(
        *this, kCollectPullKind, [params] { return UserRequest::getUserCollectList(params); },
        [next](CollectMessageViewController& self, std::optional<fnd::Value> data) {
            if (!data) {
                alertNetwork();
                return;
            }
            self.collectData_ = std::move(*data);
            self.appendPage(next, collectListOf(self.collectData_));
        });
}

void CollectMessageViewController::doneWithView(ui::RefreshView& view)
{
    table()->reloadData();
    view.endRefreshing();
}

void CollectMessageViewController::updateTable(std::vector<fnd::Value> list)
{
    userCollectList_ = std::move(list);
    tips_->setHidden(!userCollectList_.empty());
    table()->reloadData();
}

void CollectMessageViewController::appendPage(int pageIndex, std::vector<fnd::Value> page)
{
    if (page.empty()) {
        // An empty page marks the end but leaves the window alone, so the next reload still covers
        // exactly what was loaded.
        pageIndex_ = -1;
        return;
    }
    // The window moves only past a page that brought favourites.
    pageIndex_ = pageIndex;
    searchParams_["beginIndex"] = std::to_string(pageIndex);
    searchParams_["endIndex"] = std::to_string(pageIndex + kCollectPageSpan);
    for (auto& entry : page)
        userCollectList_.push_back(std::move(entry));
    tips_->setHidden(true);
    table()->reloadData();
}

void CollectMessageViewController::alertNetwork()
{
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

int CollectMessageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(userCollectList_.size());
}

std::shared_ptr<ui::TableViewCell> CollectMessageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CollectMessageCell>(
        tableView.dequeueReusableCell(CollectMessageCell::kReuseIdentifier));
    if (!cell)
        cell = CollectMessageCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list gets a cell without new texts instead of reading outside the
    // vector.
    if (row < userCollectList_.size()) {
        const auto& entry = userCollectList_[row];
        const auto favourite = favouriteOf(entry);
        cell->fill(favourite.firstLine, favourite.secondLine, collectText(entry, "collectTime"));
    }
    return cell;
}

void CollectMessageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The cast turns a negative row into a huge number, so this one test covers both ends.
    if (row >= userCollectList_.size())
        return;
    auto screen = detailScreenOf(favouriteOf(userCollectList_[row]));
    auto navigation = navigationController();
    // A tap that leads nowhere clears its own selection, so the row does not stay highlighted.
    if (!screen || !navigation) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}
