/*
 * Shows two lists in one table, the available assessments and the signed-in user's reports, with
 * the selected segment deciding which one the table callbacks serve. Assessments come from
 * AssessmentTable; reports are fetched, filtered into resultList_ and then shown by a reload.
 * Choosing the reports goes through loadReports, which fetches, asks for sign-in or waits until
 * the screen is in a window. signInDue_ and askedSignIn_ carry those two waits over to the
 * appearance callbacks. Selecting a row pushes the assessment's introduction or the report's
 * screen.
 */
#include "assessment/JobExamViewController.h"

#include "assessment/AssessmentSignIn.h"
#include "assessment/AssessmentTable.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/ExamReply.h"
#include "core/Common.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "service/RequestEnvelope.h"
#include "views/JobCommentCell.h"

namespace {

// The two lists need separate identifiers: report rows change the title's frame and assessment
// rows do not set it back, so a shared pool would show misplaced titles.
constexpr const char* kAssessmentCellIdentifier = "testCell";
constexpr const char* kReportCellIdentifier = "resultCell";

// A stored but empty id counts as signed out.
bool examSignedIn()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    return userId && !userId->empty();
}

} // namespace

std::shared_ptr<JobExamViewController> JobExamViewController::create()
{
    return std::make_shared<JobExamViewController>();
}

JobExamViewController::JobExamViewController() : requests_(std::make_unique<TaggedRequests>()) { }

JobExamViewController::~JobExamViewController() = default;

void JobExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("职业测评"));
    initTableView();
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    view()->setBackgroundColor(gfx::Color::white());

    const auto screen = ui::Screen::main().bounds();
    // Leaves the same gap of 10 in both cases, since 74 is 64 + 10.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 74 : 10;
    segment_ = ui::SegmentedControl::create({ "测评中心", "测评结果" }, { 10, top, screen.width() - 20, 30 });
    const auto buttonColour = Common::getBtnColor();
    segment_->setTintColor(buttonColour);
    segment_->setTitleColor(gfx::Color::white(), ui::ControlState::Selected);
    segment_->setTitleColor(buttonColour, ui::ControlState::Normal);
    // Chosen before the target is attached, so segmentChange does not run for it; the end of this
    // method loads the reports itself.
    segment_->setSelectedSegmentIndex(isDisplayResult_ == 1 ? kReportsSegment : kAssessmentsSegment);
    // Held weakly because the screen owns the control and the control owns the handler.
    std::weak_ptr<JobExamViewController> weakSelf = std::static_pointer_cast<JobExamViewController>(sharedBase());
    segment_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto centre = weakSelf.lock())
            centre->segmentChange();
    }, ui::ControlEvent::ValueChanged);
    view()->addSubview(segment_);

    // With the control at 74 and 30 high, the table starts at 104 and is 464 high on a screen of
    // 568.
    const double below = segment_->frame().maxY();
    table()->setFrame({ 0, below, screen.width(), screen.height() - below });
    // Has to precede loadReports, which starts the loading animation at once for a signed-in user.
    initProgress();
    if (isDisplayResult_ == 1)
        loadReports();
}

void JobExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Picks up after the sign-in screen that loadReports asked for. Clearing the flag keeps later
    // appearances from fetching again. If the user comes back without signing in, the flag stays
    // set and the next appearance checks again.
    if (askedSignIn_ && showsReports() && examSignedIn()) {
        askedSignIn_ = false;
        BdhDtmIShZYWTJbd();
    }
}

void JobExamViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Opened on the reports while signed out: the sign-in is pushed only once the centre's own
    // push has ended.
    if (signInDue_) {
        // Cleared before the call because loadReports may set it again.
        signInDue_ = false;
        loadReports();
    }
}

void JobExamViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // A pushed report or introduction also makes this screen disappear, but then the request may
    // go on, as the list will be seen again.
    if (isMovingFromParentViewController())
        requests_->cancelAll();
}

// False until viewDidLoad has made the control, so a table callback arriving earlier is answered
// with the assessments.
bool JobExamViewController::showsReports() const
{
    return segment_ && segment_->selectedSegmentIndex() == kReportsSegment;
}

// Has three outcomes: fetch when signed in, wait for viewDidAppear when the screen is not yet in a
// window, or ask for sign-in and let viewWillAppear fetch afterwards.
void JobExamViewController::loadReports()
{
    if (examSignedIn()) {
        BdhDtmIShZYWTJbd();
        return;
    }
    if (!navigationController() || !view()->window()) {
        signInDue_ = true;
        return;
    }
    // Set before the sign-in is asked for, so that it is already in place when this screen appears
    // again.
    askedSignIn_ = true;
    signedInOrAskSignIn(*this);
}

void JobExamViewController::segmentChange()
{
    // Both ways: rows of the other list must never stand under this one's count.
    table()->reloadData();
    // Until the reply arrives the table shows the reports of the previous fetch, or none.
    if (showsReports())
        loadReports();
}

// Both callers have checked examSignedIn, so the id is not empty here. Earlier requests are
// cancelled first, so switching back and forth quickly leaves one request whose reply can fill the
// list.
void JobExamViewController::BdhDtmIShZYWTJbd()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId)
        return;
    startLoadingAnimation();
    requests_->cancelAll();
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kReportListTag,
                    kReportListMethod, { { "userId", *userId } });
}

void JobExamViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // The request is settled before the navigation test, so it is closed in the tracker even when
    // the screen has left its stack and the reply is dropped.
    if (!request || !requests_->settle(*request, true) || !navigationController())
        return;
    const auto judged = judgeReply(false, request->responseString(), kReportListMethod);
    endLoadingAnimation();
    if (judged.outcome == JudgedReply::Outcome::Failed) {
        Common::alerViewTip(ExamReply::kNetworkText);
        return;
    }
    // Other outcomes short of success end without a message here and leave the current list in
    // place.
    if (!judged.succeeded())
        return;
    // Keeps a record only if its report is ready and its type has a row in the table, because
    // cells and selection look the row up by that type. Of three records, one with "hasReport"
    // false and one of an unknown type, a single row remains. A reply without a "reports" array
    // empties the list.
    std::vector<fnd::Value> reports;
    if (const auto* list = fnd::member(judged.data, "reports"); list && list->is_array()) {
        for (const auto& record : *list) {
            const auto* hasReport = fnd::member(record, "hasReport");
            const auto* type = fnd::member(record, "type");
            if (hasReport && fnd::boolValue(*hasReport) && type && AssessmentTable::rowForReportType(fnd::intValue(*type)))
                reports.push_back(record);
        }
    }
    // The row count is read from resultList_, so the reload must follow directly.
    resultList_ = std::move(reports);
    table()->reloadData();
}

// Leaves resultList_ untouched, so reports fetched earlier stay visible.
void JobExamViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, false) || !navigationController())
        return;
    endLoadingAnimation();
    Common::alerViewTip(ExamReply::kNetworkText);
}

int JobExamViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return showsReports() ? static_cast<int>(resultList_.size()) : AssessmentTable::kCount;
}

double JobExamViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return showsReports() ? 60 : 70;
}

std::shared_ptr<ui::TableViewCell> JobExamViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    const bool reports = showsReports();
    const std::string identifier = reports ? kReportCellIdentifier : kAssessmentCellIdentifier;
    // The cast gives null both for an empty reuse pool and for a cell of another class; either way
    // a new one is made.
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = JobCommentCell::create(identifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->contentLab()->setFrame({ 58, 32, 230, 30 });
        // An introduction longer than its two lines ends in an ellipsis, not in mid-sentence.
        cell->contentLab()->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    }
    const AssessmentRow* row = nullptr;
    // Stays 0 for assessments, whose selection goes by the row index instead.
    int tag = 0;
    if (reports) {
        if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= resultList_.size())
            return cell;
        const auto* type = fnd::member(resultList_[static_cast<std::size_t>(indexPath.row)], "type");
        tag = type ? static_cast<int>(fnd::intValue(*type)) : 0;
        row = AssessmentTable::rowForReportType(tag);
    } else {
        row = AssessmentTable::row(indexPath.row);
    }
    if (!row)
        return cell;
    if (auto picture = cell->headImageView())
        picture->setImage(Common::packagePicture(row->picture));
    const auto& title = cell->commentLab();
    if (reports) {
        title->setText(row->reportTitle);
        const auto frame = title->frame();
        // As high as the report row, 60, so the title has the whole row to itself; the second text
        // is emptied.
        title->setFrame({ frame.x(), 0, 200, 60 });
        cell->contentLab()->setText(std::string());
    } else {
        title->setText(row->title);
        title->setFont(gfx::Font::helveticaBold(16));
        cell->contentLab()->setText(row->shortText);
        cell->contentLab()->setFont(gfx::Font::helvetica(12));
    }
    // Selection reads the report type back from this tag, so it must be set whenever a report cell
    // is filled.
    cell->setTag(tag);
    return cell;
}

void JobExamViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    if (!navigation)
        return;
    std::shared_ptr<BaseViewController> next;
    if (showsReports()) {
        auto cell = tableView.cellForRowAtIndexPath(indexPath);
        // The table may have no cell for the row, and then nothing is opened.
        const AssessmentRow* row = cell ? AssessmentTable::rowForReportType(cell->tag()) : nullptr;
        const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
        if (!row || !userId)
            return;
        next = row->reportScreen(*userId);
    } else {
        const AssessmentRow* row = AssessmentTable::row(indexPath.row);
        if (!row)
            return;
        auto introduction = BeginExamViewController::create();
        introduction->setExamTitle(row->title);
        introduction->setExamType(row->index);
        next = introduction;
    }
    // Has to be set before the push, which is when the navigation reads it.
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}
