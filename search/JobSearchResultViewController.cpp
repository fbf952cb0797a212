/*
 * Runs a job search page by page and appends each page to one growing list. viewDidLoad asks for
 * the first page and a pull on the footer for each later one; both go through requestPage, and the
 * reply comes back to pageArrived. window_ decides the range to ask for, whether a load is under
 * way and whether the end is reached, and its tickets tie a reply to its request. A tap on a row
 * goes through calls_ as well before the job's detail screen is pushed.
 */
#include "search/JobSearchResultViewController.h"

#include "core/Common.h"
#include "jobs/JobDetailViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "search/JobSearchResultCell.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"

std::shared_ptr<JobSearchResultViewController> JobSearchResultViewController::create()
{
    return std::make_shared<JobSearchResultViewController>();
}

JobSearchResultViewController::JobSearchResultViewController() = default;
JobSearchResultViewController::~JobSearchResultViewController() = default;

void JobSearchResultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("搜索");
    setTitle(std::string("搜索工作结果"));
    initTableView();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initNoDataTips({ 0, bounds.height() / 2 - 80, bounds.width(), 30 }, kNoResultText);
    addFooter();
    // The footer keeps this handler and the screen keeps the footer, so a strong pointer here
    // would hold both alive.
    std::weak_ptr<JobSearchResultViewController> weakSelf =
        std::static_pointer_cast<JobSearchResultViewController>(sharedBase());
    footer()->onBeginRefreshing = [weakSelf](ui::RefreshView& footer) {
        if (auto screen = weakSelf.lock())
            screen->loadNextPage(footer);
    };
    initProgress();
    // Comes last, since the reply works on the table, the footer and the empty notice set up
    // above.
    getServerData();
}

void JobSearchResultViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void JobSearchResultViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Calls are cancelled only when the screen is leaving its parent. A job's detail pushed on top
    // also makes it disappear, but then a running page may still arrive.
    if (isMovingFromParentViewController())
        calls_.cancelAll();
}

void JobSearchResultViewController::didReceiveMemoryWarning()
{
    BaseViewController::didReceiveMemoryWarning();
    if (footer())
        footer()->detach();
}

void JobSearchResultViewController::getServerData()
{
    requestPage({});
}

// At the end of the results, or during a load, no request is made, and the pull is only closed
// again after a short delay. The footer is held weakly, as it may be gone by then.
void JobSearchResultViewController::loadNextPage(ui::RefreshView& footer)
{
    if (window_.atEnd() || window_.loading()) {
        std::weak_ptr<ui::View> weakFooter = footer.sharedView();
        std::weak_ptr<BaseViewController> weakSelf = sharedBase();
        fnd::RunLoop::main().performAfter(kExhaustedPullDelay, weakSelf, [weakFooter] {
            if (auto view = std::dynamic_pointer_cast<ui::RefreshView>(weakFooter.lock()))
                view.get()->endRefreshing();
        });
        return;
    }
    requestPage(std::dynamic_pointer_cast<ui::RefreshView>(footer.sharedView()));
}

// Asks for the next range, and does nothing if the window hands out no ticket. The first page is
// loaded with an empty footer pointer.
void JobSearchResultViewController::requestPage(std::weak_ptr<ui::RefreshView> footer)
{
    // Read before begin, so the range and the first-page mark describe the window as it stood
    // ahead of this load.
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    if (!asked.first)
        pageIndex_ = asked.begin;
    // Only the range changes from page to page; the other search parameters stay as they were set.
    searchParams_["beginIndex"] = std::to_string(asked.begin);
    searchParams_["endIndex"] = std::to_string(asked.end);
    const fnd::Value parameters = searchParams_;
    // The overlay covers the screen for the first page only; later pages have the footer's own
    // sign of loading.
    calls_.start(
        *this, "page", [parameters] { return JobRequest::jobSearch(parameters); },
        [ticket = *ticket, footer](JobSearchResultViewController& screen, std::optional<fnd::Value> data) {
            screen.pageArrived(ticket, data, footer);
        },
        asked.first ? ServiceCall::Overlay::hud() : ServiceCall::Overlay::none());
}

// Takes in a page or a failure, but only if the window still accepts its ticket; otherwise the
// list stays untouched. Earlier rows survive a failure, so the user can pull again.
void JobSearchResultViewController::pageArrived(PagedWindow::Ticket ticket, const std::optional<fnd::Value>& data,
                                                const std::weak_ptr<ui::RefreshView>& footer)
{
    // Has to be read before finish, which moves the window on and would make the first page look
    // like a later one.
    const bool first = window_.next().first;
    if (!data) {
        if (!window_.fail(ticket))
            return;
        jobSearchResultData_ = nullptr;
        Common::alerViewTip(RequestCall::kNetworkErrorText);
    } else {
        std::vector<fnd::Value> jobs;
        // A reply without a "jobList" array counts as an empty page, and entries that are not
        // objects are left out.
        if (const auto* list = fnd::member(*data, "jobList"); list && list->is_array())
            for (const auto& job : *list)
                if (job.is_object())
                    jobs.push_back(job);
        // The first page moves the window on even when it is empty: a pull asks the next one.
        const int counted = first ? std::max<int>(1, static_cast<int>(jobs.size())) : static_cast<int>(jobs.size());
        if (!window_.finish(ticket, counted))
            return;
        jobSearchResultData_ = *data;
        // An empty later page is the sign of the end: from here on loadNextPage just closes the
        // pull. An empty first page doesn't mark it.
        if (jobs.empty() && !first) {
            window_.markEnd();
            pageIndex_ = -1;
        }
        jobSearchResultList_.insert(jobSearchResultList_.end(), jobs.begin(), jobs.end());
        // Judged on the first page only, as later pages can add rows but not remove them.
        if (first && NoDataTips())
            NoDataTips()->setHidden(!jobSearchResultList_.empty());
    }
    if (table())
        table()->reloadData();
    // Empty for the first load, and also when the footer has gone in the meantime.
    if (auto view = footer.lock())
        doneWithView(*view);
}

void JobSearchResultViewController::doneWithView(ui::RefreshView& view)
{
    if (table())
        table()->reloadData();
    view.endRefreshing();
}

// Reached from the completion of the "open" call, by which time the screen may have no navigation
// controller; the tap then has no effect.
void JobSearchResultViewController::pushJobDetail(const std::string& jobId)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto detail = JobDetailViewController::create();
    detail->setJobId(jobId);
    detail->setNavigationTitle("搜索工作");
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

int JobSearchResultViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(jobSearchResultList_.size());
}

double JobSearchResultViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return JobSearchResultCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> JobSearchResultViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<JobSearchResultCell>(
        tableView.dequeueReusableCell(JobSearchResultCell::kReuseIdentifier));
    // The table has no cell to reuse at first, so one is made here.
    if (!cell)
        cell = JobSearchResultCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < jobSearchResultList_.size())
        cell->fillJob(jobSearchResultList_[row]);
    return cell;
}

void JobSearchResultViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Checked before the row is used, because the list is indexed directly below.
    if (row >= jobSearchResultList_.size())
        return;
    // The job id as an integer and back: missing or not numeric opens "0".
    const auto* jobId = fnd::member(jobSearchResultList_[row], "jobId");
    // The overlay flashes while a worker hands the id back for the push, as on the phone.
    calls_.start(
        *this, "open", [id = std::to_string(jobId ? fnd::intValue(*jobId) : 0)] { return id; },
        [](JobSearchResultViewController& screen, const std::string& id) { screen.pushJobDetail(id); });
}
