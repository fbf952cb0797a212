/*
 * Loads one list of jobs when the view loads and opens a posting from it. The reply goes through
 * pageLoaded into jobList_, from which the table draws its rows. A tapped row and a pending id
 * both end in getJobDetail, which pushes the posting. isSelected_ is set at that push and cleared
 * in viewDidAppear, so one posting at a time is opened.
 */
#include "search/AdvancedJobsViewController.h"

#include "core/Common.h"
#include "jobs/PartTimeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "search/AdvancedJobListCell.h"
#include "service/RecommendJobRequest.h"
#include "service/RequestCall.h"

#include <utility>

std::shared_ptr<AdvancedJobsViewController> AdvancedJobsViewController::create()
{
    return std::make_shared<AdvancedJobsViewController>();
}

void AdvancedJobsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("每日高薪"));
    initTableView();
    const auto bounds = view()->bounds();
    // The top 64 points are left to the status and navigation bars: a view 568 points high gets a
    // table of 504.
    table()->setFrame({ 0, 64, bounds.width(), bounds.height() - 64 });
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table()->registerCellClass<AdvancedJobListCell>(AdvancedJobListCell::kReuseIdentifier);
    initProgress();
    // Comes last because the reply reloads the table, which must be set up by then.
    loadPage();
}

void AdvancedJobsViewController::loadPage()
{
    searchParams_ = { { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "20" } };
    const fnd::Value parameters = searchParams_;
    // The request closure captures the parameters and not the screen, so the worker touches no
    // member; the reply gets the screen as an argument.
    calls_.start(
        *this, "page", [parameters] { return RecommendJobRequest::searchRecommendJobs(parameters); },
        [](AdvancedJobsViewController& screen, std::optional<fnd::Value> data) { screen.pageLoaded(data); });
}

void AdvancedJobsViewController::pageLoaded(const std::optional<fnd::Value>& data)
{
    // A failure shows the tip and leaves both data members as they were.
    if (!data) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    infoList_ = *data;
    jobList_ = fnd::Value::array();
    // Only objects are kept, so a row can be read by key. A reply without a "jobList" array leaves
    // an empty table.
    if (const auto* jobs = fnd::member(infoList_, "jobList"); jobs && jobs->is_array())
        for (const auto& job : *jobs)
            if (job.is_object())
                jobList_.push_back(job);
    table()->reloadData();
}

void AdvancedJobsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void AdvancedJobsViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Must be cleared before the pending id is handled, since getJobDetail returns at once while
    // it is 1. This also makes the rows answer again after the posting is closed.
    isSelected_ = 0;
    table()->reloadData();
    if (!pendingJobId_.empty())
        getJobDetail(fnd::Value(std::exchange(pendingJobId_, std::string())));
}

void AdvancedJobsViewController::getJobDetail(const fnd::Value& job)
{
    if (isSelected_ == 1)
        return;
    std::string jobId;
    int type = 0;
    if (job.is_object()) {
        if (const auto* id = fnd::member(job, "jobId"); id && !id->is_null())
            jobId = fnd::stringValue(*id);
        if (const auto* jobType = fnd::member(job, "jobType"))
            type = static_cast<int>(fnd::intValue(*jobType));
    } else if (job.is_string() || job.is_number()) {
        // A bare id such as "123" keeps type 0. A value of another kind leaves the id empty and
        // ends at the check below.
        jobId = fnd::stringValue(job);
    }
    auto navigation = navigationController();
    if (jobId.empty() || !navigation)
        return;
    // Set only after the checks: an item without an id would otherwise block all taps until the
    // next viewDidAppear.
    isSelected_ = 1;
    auto posting = PartTimeViewController::create();
    posting->setTypeID(type);
    posting->setJobID(jobId);
    posting->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(posting, true);
    endLoadingAnimation();
}

int AdvancedJobsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(jobList_.size());
}

std::shared_ptr<ui::TableViewCell> AdvancedJobsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AdvancedJobListCell>(
        tableView.dequeueReusableCell(AdvancedJobListCell::kReuseIdentifier));
    if (!cell)
        cell = AdvancedJobListCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list yields an unfilled cell instead of an access past the end.
    if (row < jobList_.size())
        cell->fillJob(jobList_[row]);
    return cell;
}

double AdvancedJobsViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return AdvancedJobListCell::kRowHeight;
}

void AdvancedJobsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < jobList_.size())
        getJobDetail(jobList_[row]);
}
