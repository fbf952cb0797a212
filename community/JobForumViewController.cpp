/*
 * Builds a three-section hall table from four service answers and keeps it in step with taps,
 * paging and notifications. An appearance first asks for the subscription state; its reply leads
 * into one combined load, whose result fills the lists that the cell builders read. Industry
 * changes and the pull-up footer then replace or extend the hot job list, sharing one paging
 * window with the load, so a ticket is taken before each page call and settled in its callback.
 * Cells are built anew on every request, so anything that must outlast a reload lives in the
 * controller or on the lecture, not in the views.
 */
#include "community/JobForumViewController.h"

#include "community/LectureForum.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "model/FitManJob.h"
#include "model/HotJobLectureList.h"
#include "model/IndustryJob.h"
#include "model/JobDetail.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <cmath>

namespace {

// The status request is known by this number in requests_; the other calls are known by the kind
// strings below in calls_. Separate kinds let one sort of call be checked or cancelled without
// touching the rest, as chargeIndusty does with "more".
constexpr int kHallStatusTag = 0;
constexpr const char* kHallLoadKind = "load";
constexpr const char* kHallIndustryKind = "industry";
constexpr const char* kHallMoreKind = "more";
constexpr const char* kHallSubscribeKind = "subscribe";
constexpr const char* kHallPraiseKind = "praise";
// Used twice and must agree: the first load asks for hot jobs with this code, and applyLoad gives
// it to the entry it puts at the head of the industry bar, so that paging on from the first load
// asks for the same list.
constexpr const char* kHallAllIndustries = "-1";

const gfx::Color kHallHeadingGrey = gfx::Color::fromRgb255(242, 242, 242);
const gfx::Color kHallRuleGrey = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kHallAccent = gfx::Color::fromRgb255(255, 0, 100);

bool hallSystemSevenOrLater()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

void addHallRule(ui::View& parent, const gfx::Rect& frame, gfx::Color colour)
{
    auto rule = ui::View::create(frame);
    rule->setBackgroundColor(colour);
    parent.addSubview(rule);
}

std::shared_ptr<ui::Label> addHallHeading(ui::View& parent, const gfx::Rect& frame, std::string text)
{
    auto heading = ui::Label::create(frame);
    heading->setBackgroundColor(kHallHeadingGrey);
    heading->setText(std::move(text));
    heading->setFont(gfx::Font::helvetica(12));
    parent.addSubview(heading);
    return heading;
}

// No reuse identifier is given, since the builders add their subviews to a cell they take to be
// empty; a reused cell would gather a second set on top of the first.
std::shared_ptr<ui::TableViewCell> hallCell()
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::nullopt);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// Rows of three buttons, 40 points apart.
double hallButtonRows(std::size_t count)
{
    // The cast comes before the division so that a part-filled row counts as a whole one: 9
    // buttons give 3 rows, 10 give 4, none gives 0.
    return std::ceil(static_cast<double>(count) / 3);
}

// Fills left to right, then down, with top as the y of the first row. Index 4 with top 50 is
// column 1 of row 1: x = 1 * 100 + 15 = 115, y = 1 * 40 + 50 = 90. The 40-point step must match
// the one in tableViewHeightForRowAtIndexPath.
gfx::Rect hallGridFrame(std::size_t index, double top)
{
    return { static_cast<double>(index % 3) * 100 + 15, static_cast<double>(index / 3) * 40 + top, 90, 30 };
}

// "" for a count that counts nothing, so that the button shows only its icon.
std::string hallCountTitle(const std::string& count)
{
    return fnd::intValue(fnd::Value(count)) != 0 ? count : std::string();
}

} // namespace

// What the data load brought; nothing answered when a call could not reach the service or read
// its reply.
struct JobForumViewController::Load {
    // Set only once all four answers are in, so a Load as first constructed stands for failure.
    // The load fills this struct by position in braces: a field that is moved or added here has to
    // be moved or added there too.
    bool answered = false;
    std::shared_ptr<HotJobLectureList> lecture;
    std::vector<JobForumRequest::FitManJobEntry> suited;
    std::vector<std::shared_ptr<IndustryJob>> industries;
    std::vector<std::shared_ptr<JobDetail>> hotJobs;
};

// Screens have to be owned by a shared_ptr, because self() and the callbacks built on it get their
// pointer from sharedBase().
std::shared_ptr<JobForumViewController> JobForumViewController::create()
{
    return std::make_shared<JobForumViewController>();
}

JobForumViewController::JobForumViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

// Defined here and not in the header, where TaggedRequests and ServiceCall are only declared:
// destroying the unique_ptr members needs the complete types.
JobForumViewController::~JobForumViewController() = default;

std::shared_ptr<JobForumViewController> JobForumViewController::self()
{
    return std::static_pointer_cast<JobForumViewController>(sharedBase());
}

std::string JobForumViewController::shownDescription(const std::string& lectureDesc)
{
    // Exactly 60 units pass unchanged; 61 become 58 plus three dots. The row height and the label
    // both measure the text returned here, so neither may go back to the raw description.
    if (fnd::utf16Length(lectureDesc) <= 60)
        return lectureDesc;
    return fnd::utf16Prefix(lectureDesc, 58) + "...";
}

std::string JobForumViewController::shownJobName(const std::string& jobName)
{
    // Six characters fill a button: a longer name keeps its first six, with no mark of the cut.
    if (fnd::utf16Length(jobName) < 7)
        return jobName;
    return fnd::utf16PrefixOfWholeCharacters(jobName, 6);
}

void JobForumViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("职位讲堂"));
    initTableView();
    // Hidden until hot jobs arrive, so that no empty sections show during the load; applyLoad
    // brings the table back.
    table()->setHidden(true);
    if (!hallSystemSevenOrLater())
        table()->setFrame({ 0, 0, 320, ui::Screen::main().bounds().height() - 64 });
    // The item has to exist before it gets a title. "Subscribe" is only the starting text; the
    // status reply may replace it.
    initRightNavBtm();
    setRightNavBtmTitle(kSubscribeTitle);

    hotJobFooter_ = ui::RefreshFooter::create();
    hotJobFooter_->attachToScrollView(table());
    // The screen owns the footer and the footer owns this closure, so a strong pointer here would
    // form a cycle and keep the screen alive for good.
    std::weak_ptr<JobForumViewController> weakSelf = self();
    hotJobFooter_->onBeginRefreshing = [weakSelf](ui::RefreshView&) {
        if (auto screen = weakSelf.lock())
            screen->loadMoreHotJobs();
    };

    initProgress();
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
}

void JobForumViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // isFirstCome_ falls only when a load brings hot jobs. Coming back from a detail page
    // therefore does not load again, while a failed or empty load is tried again at the next
    // appearance.
    if (isFirstCome_ && !loading())
        getBookStatus();
}

void JobForumViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed page also lands here, and calls must then go on, as their results
    // are wanted on return. Only leaving the parent for good cancels them.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    calls_->cancelAll();
}

bool JobForumViewController::loading() const
{
    // The two stages run one after the other, status first and then the load, so both have to be
    // checked to know that the hall is idle.
    return requests_->waiting(kHallStatusTag) || calls_->running(kHallLoadKind);
}

void JobForumViewController::getBookStatus()
{
    startLoadingAnimation();
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kHallStatusTag, kStatusMethod,
                    { { "userId", LectureForum::userId().value_or("") } });
}

void JobForumViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    // A request that settle does not accept is ignored, leaving overlay and screen as they are.
    // After an accepted failure the data load is not started; isFirstCome_ still holds, so the
    // next appearance begins again with the status.
    if (!request || !requests_->settle(*request, false))
        return;
    endLoadingAnimation();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

void JobForumViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, true))
        return;
    const auto judged = judgeReply(false, request->responseString(), kStatusMethod);
    // Only a Failed outcome ends the chain here. A reply that was judged otherwise but did not
    // succeed leaves the title alone and still goes on to the load, since the hall can be shown
    // without the subscription state.
    if (judged.outcome == JudgedReply::Outcome::Failed) {
        endLoadingAnimation();
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    if (judged.succeeded()) {
        const fnd::Value* status = fnd::member(judged.data, "status");
        setRightNavBtmTitle(status && fnd::intValue(*status) != 0 ? kSubscribedTitle : kSubscribeTitle);
    }
    // The load keeps the overlay up that the status request showed.
    BdhDtmIShZYWTJbd();
}

void JobForumViewController::BdhDtmIShZYWTJbd()
{
    if (calls_->running(kHallLoadKind))
        return;
    const auto ticket = window_.begin();
    // Without a ticket no call will start, so the overlay left up by requestFinished has to be
    // taken down here.
    if (!ticket) {
        endLoadingAnimation();
        return;
    }
    // The range and the user id are fetched before the call starts and captured by value, so the
    // work off the main thread touches no member of the screen.
    const auto range = window_.next();
    calls_->start(
        *this, kHallLoadKind,
        [userId = LectureForum::numericUserId(), range] {
            Load load;
            // The four requests run in turn and the first failure returns the still unanswered
            // Load, dropping what came before it. The hall is thus filled from all four answers or
            // not at all.
            auto lecture = JobForumRequest::hotJobOutcome(userId);
            if (!lecture)
                return load;
            auto suited = JobForumRequest::fitManJobListOutcome("1", "9");
            if (!suited)
                return load;
            auto industries = JobForumRequest::hotJobIndustryListOutcome();
            if (!industries)
                return load;
            auto hotJobs = JobForumRequest::hotJobListOutcome(kHallAllIndustries, std::to_string(range.begin),
                                                              std::to_string(range.end));
            if (!hotJobs)
                return load;
            load = { true, std::move(*lecture), std::move(*suited), std::move(*industries), std::move(*hotJobs) };
            return load;
        },
        [ticket = *ticket](JobForumViewController& screen, Load load) {
            if (!load.answered) {
                screen.window_.fail(ticket);
                Common::alerViewTip(RequestCall::kNetworkErrorText);
                return;
            }
            // A ticket the window no longer accepts means that this page is out of date, and the
            // whole load is dropped with it. The number of jobs received is what the window is
            // told, not the number asked for.
            if (!screen.window_.finish(ticket, static_cast<int>(load.hotJobs.size())))
                return;
            screen.applyLoad(std::move(load));
        });
}

void JobForumViewController::applyLoad(Load load)
{
    hotJobLecture_ = std::move(load.lecture);
    fitManJobList_ = std::move(load.suited);
    jobIndustyList_.clear();
    // The service's industries follow this entry, so index 0 is "all industries" and the first
    // real one has index 1. currentIndusty_ starts at 0 and so points to the list the load asked
    // for.
    auto all = IndustryJob::create();
    all->setIndustryCode(kHallAllIndustries);
    all->setIndustryName("全部行业");
    jobIndustyList_.push_back(std::move(all));
    jobIndustyList_.insert(jobIndustyList_.end(), load.industries.begin(), load.industries.end());
    hotJobList_ = std::move(load.hotJobs);
    if (!hotJobList_.empty())
        isFirstCome_ = false;

    // The notice is created once and kept; a later load that is short of data again finds it and
    // adds no second one.
    if (!hotJobLecture_ || fitManJobList_.empty()) {
        if (!NoDataTips()) {
            initNoDataTips({ 0, 0, 320, ui::Screen::main().bounds().height() }, kNoDataText);
            NoDataTips()->setHidden(false);
        }
    }
    if (hotJobLecture_) {
        table()->reloadData();
        if (!hotJobList_.empty())
            table()->setHidden(false);
    }
}

// Turns a bar button's tag into an index, so 11103 is entry 3, and ignores a tag outside the list.
// The new choice is stored at once, but the bar shows it only when the reply leads to a reload.
void JobForumViewController::chargeIndusty(int tag)
{
    const int index = tag - kIndustryTag;
    if (index < 0 || static_cast<std::size_t>(index) >= jobIndustyList_.size())
        return;
    currentIndusty_ = index;
    // hotJobsCell builds a new bar on every reload; without the saved offset it would jump back to
    // its left end after each choice.
    if (hotJobScroll_)
        currentOffSet_ = static_cast<int>(hotJobScroll_->contentOffset().x);
    // Paging starts over before the new page is requested, and a running "more" call is cancelled
    // so that jobs of the former industry are not appended to the new list. That call's callback
    // would have stopped the footer, so it is stopped here instead.
    window_.reset();
    calls_->cancel(kHallMoreKind);
    if (hotJobFooter_->isRefreshing())
        hotJobFooter_->endRefreshing();
    requestIndustyListData(jobIndustyList_[static_cast<std::size_t>(index)]->textForKey("industryCode"));
}

void JobForumViewController::requestIndustyListData(const std::string& industryCode)
{
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto range = window_.next();
    // The page replaces the list, where loadMoreHotJobs appends to it. If the window turns the
    // ticket down, the list stays as it is.
    calls_->start(
        *this, kHallIndustryKind,
        [industryCode, range] {
            return JobForumRequest::hotJobListOutcome(industryCode, std::to_string(range.begin),
                                                      std::to_string(range.end));
        },
        [ticket = *ticket](JobForumViewController& screen,
                           std::optional<std::vector<std::shared_ptr<JobDetail>>> page) {
            if (!page) {
                // The bar shows the chosen industry without jobs; the footer asks its first page.
                screen.window_.fail(ticket);
                screen.hotJobList_.clear();
                Common::alerViewTip(RequestCall::kNetworkErrorText);
            } else if (screen.window_.finish(ticket, static_cast<int>(page->size()))) {
                screen.hotJobList_ = std::move(*page);
            }
            // Reloaded after a failure as well: the bar takes its highlight from currentIndusty_
            // only while the cell is built, so without this the former industry would still look
            // chosen.
            auto& table = *screen.table();
            table.reloadData();
            // A shorter list would leave the table scrolled past its end, showing nothing below.
            const auto end = table.maximumContentOffset();
            if (table.contentOffset().y > end.y)
                table.setContentOffset({ table.contentOffset().x, end.y });
        });
}

void JobForumViewController::loadMoreHotJobs()
{
    const auto ticket = window_.begin();
    // No industries means that no load has been applied, and the lookup by currentIndusty_ below
    // would throw. A ticket already taken is given back, and the footer is stopped on this path
    // too, since no callback will do it.
    if (!ticket || jobIndustyList_.empty()) {
        if (ticket)
            window_.fail(*ticket);
        hotJobFooter_->endRefreshing();
        return;
    }
    const auto range = window_.next();
    calls_->start(
        *this, kHallMoreKind,
        [industryCode = jobIndustyList_.at(static_cast<std::size_t>(currentIndusty_))->textForKey("industryCode"),
         range] {
            return JobForumRequest::hotJobListOutcome(industryCode, std::to_string(range.begin),
                                                      std::to_string(range.end));
        },
        [ticket = *ticket](JobForumViewController& screen,
                           std::optional<std::vector<std::shared_ptr<JobDetail>>> page) {
            screen.hotJobFooter_->endRefreshing();
            if (!page) {
                screen.window_.fail(ticket);
                Common::alerViewTip(RequestCall::kNetworkErrorText);
                return;
            }
            // finish comes first so that an empty page settles its ticket as well; with the
            // operands swapped, the window would be left waiting. Nothing is redrawn when there is
            // nothing to add.
            if (!screen.window_.finish(ticket, static_cast<int>(page->size())) || page->empty())
                return;
            screen.hotJobList_.insert(screen.hotJobList_.end(), page->begin(), page->end());
            screen.table()->reloadData();
        });
}

void JobForumViewController::setSubscribing(bool subscribing)
{
    // The flag is kept beside the button's state because it also blocks a second call when there
    // is no item to disable.
    subscribing_ = subscribing;
    if (rightNavItem())
        rightNavItem()->setEnabled(!subscribing);
}

void JobForumViewController::rightNavItemClicked()
{
    if (subscribing_ || !LectureForum::signedInOrSignIn(*this))
        return;
    // The item's title is the only record of the subscription state, set by the status reply and
    // by a successful change. Writing any other text there would turn the next tap into a
    // subscription.
    const bool unsubscribing = rightNavItem()->title().value_or("") == kSubscribedTitle;
    setSubscribing(true);
    calls_->start(
        *this, kHallSubscribeKind,
        [userId = LectureForum::userId().value_or(""), unsubscribing] {
            // The type is 1 to unsubscribe and 0 to subscribe. A result of 0 means success; with
            // any other the title stays, so the next tap tries the same action again.
            return JobForumRequest::collectJobForumType(userId, unsubscribing ? 1 : 0);
        },
        [unsubscribing](JobForumViewController& screen, long long result) {
            screen.setSubscribing(false);
            if (result != 0) {
                Common::alerViewTip(unsubscribing ? "取消订阅失败！" : "订阅失败！");
                return;
            }
            screen.setRightNavBtmTitle(unsubscribing ? kSubscribeTitle : kSubscribedTitle);
            Common::alerViewTip(unsubscribing ? "取消订阅成功！" : "订阅成功！");
        });
}

// Gives "" while there is no lecture, which lets the cell builders and height methods run before a
// load without checks of their own.
std::string JobForumViewController::lectureText(const char* key) const
{
    return hotJobLecture_ ? hotJobLecture_->textForKey(key) : std::string();
}

std::string JobForumViewController::commentTitle() const
{
    // A count received by notification wins over the one loaded with the lecture, so a rebuilt
    // cell does not fall back to the older number.
    return hallCountTitle(commentNum_.value_or(lectureText("commentNum")));
}

// Needs a praise button. Its one caller is the praise callback, which runs only after
// praiseBtmClick has found one; later cells replace the button but do not clear it.
void JobForumViewController::setPraiseTitle(const std::string& count)
{
    praiseBtm_->setTitle(hallCountTitle(count));
}

void JobForumViewController::praiseBtmClick()
{
    if (praising_ || !praiseBtm_ || !hotJobLecture_ || !LectureForum::signedInOrSignIn(*this))
        return;
    // The button's selected state decides the direction, and it is read before the call so that
    // the request and its callback agree even if the cell is rebuilt in between.
    const bool withdrawing = praiseBtm_->isSelected();
    praising_ = true;
    praiseBtm_->setEnabled(false);
    calls_->start(
        *this, kHallPraiseKind,
        [lectureId = lectureText("lectureId"), userId = LectureForum::userId().value_or(""), withdrawing] {
            // Type "2" withdraws the praise and "1" gives it. The answer is the new total; a
            // negative one means no change, so the callback then only frees the button.
            return JobForumRequest::praiseForLectureIdUserIDPraiseType(lectureId, userId, withdrawing ? "2" : "1");
        },
        [withdrawing](JobForumViewController& screen, long long count) {
            screen.praising_ = false;
            if (screen.praiseBtm_)
                screen.praiseBtm_->setEnabled(true);
            if (count < 0)
                return;
            // Kept on the lecture, so that the row shows it again when the table is rebuilt.
            screen.hotJobLecture_->setIsPraise(withdrawing ? "0" : "1");
            screen.hotJobLecture_->setPraiseNum(std::to_string(count));
            LectureForum::showPraise(*screen.praiseBtm_, *screen.praseImage_, !withdrawing);
            screen.setPraiseTitle(std::to_string(count));
        });
}

void JobForumViewController::postCommentBtmClick()
{
    if (!hotJobLecture_ || !LectureForum::signedInOrSignIn(*this))
        return;
    // Registered at the first tap on the comment button and only once, or each further tap would
    // add another observer and the handler would run several times per notification. It is in
    // place before the input page opens, so a comment sent from there is heard.
    if (!observingComments_) {
        observingComments_ = true;
        std::weak_ptr<JobForumViewController> weakSelf = self();
        fnd::NotificationCenter::defaultCenter().addObserver(
            weakSelf, JobForumRequest::kCommentNumChargeNotification, [weakSelf](const fnd::Notification& note) {
                if (auto screen = weakSelf.lock())
                    screen->commentNumCharge(note);
            });
    }
    LectureForum::pushCommentInput(*this, lectureText("lectureId"), LectureForum::userId().value_or(""));
}

void JobForumViewController::commentNumCharge(const fnd::Notification& notification)
{
    if (!hotJobLecture_ || !notification.object)
        return;
    // Both the type and the target id must match, since the same notification can concern
    // something other than this lecture. The object carries the new count and must be an
    // fnd::Value.
    const fnd::Value* type = fnd::member(notification.userInfo, "type");
    const fnd::Value* target = fnd::member(notification.userInfo, "targetId");
    if (!type || !target || fnd::stringValue(*type) != JobForumRequest::kLectureCommentType
        || fnd::stringValue(*target) != lectureText("lectureId"))
        return;
    commentNum_ = fnd::stringValue(*std::static_pointer_cast<fnd::Value>(notification.object));
    // The count is stored first and the title derived from it, so with no button built yet the
    // next cell still shows the right number.
    if (commentBtm_)
        commentBtm_->setTitle(commentTitle());
}

// Tag 13102 is entry 2. The bound is suitedJobCount and not the list size, which keeps the closing
// heading out of reach; an entry that holds no job is ignored.
void JobForumViewController::jobBtmClick(int tag)
{
    const int index = tag - kSuitedJobTag;
    if (index < 0 || static_cast<std::size_t>(index) >= suitedJobCount())
        return;
    const auto* job = std::get_if<std::shared_ptr<FitManJob>>(&fitManJobList_[static_cast<std::size_t>(index)]);
    if (job && *job)
        LectureForum::pushDetail(*this, (*job)->textForKey("jobName"), (*job)->textForKey("jobId"));
}

void JobForumViewController::HotIndustyJobBtmClick(int tag)
{
    // The index runs over all pages loaded so far: after a full first page of 15, tag 14115 is the
    // first job of the second. kHotJobTag is the highest of the tag bases, so a growing list does
    // not run into another range.
    const int index = tag - kHotJobTag;
    if (index < 0 || static_cast<std::size_t>(index) >= hotJobList_.size())
        return;
    const auto& job = hotJobList_[static_cast<std::size_t>(index)];
    LectureForum::pushDetail(*this, job->textForKey("jobName"), job->textForKey("jobId"));
}

// The empty case is split off because size() is unsigned: 0 - 1 would wrap to a huge count.
std::size_t JobForumViewController::suitedJobCount() const
{
    // Every entry but the heading that ends the list.
    return fitManJobList_.empty() ? 0 : fitManJobList_.size() - 1;
}

std::string JobForumViewController::suitedJobsTitle() const
{
    if (fitManJobList_.empty())
        return std::string();
    const auto* heading = std::get_if<std::string>(&fitManJobList_.back());
    return heading ? *heading : std::string();
}

int JobForumViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 3;
}

int JobForumViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // Each section draws everything in one cell, so more jobs make a taller row, not more rows.
    return 1;
}

double JobForumViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    // The table lies under the navigation bar from system 7 on.
    return section == 0 && hallSystemSevenOrLater() ? 64 : 0;
}

std::shared_ptr<ui::View> JobForumViewController::tableViewViewForHeaderInSection(ui::TableView&, int section)
{
    if (section != 0)
        return nullptr;
    auto header = ui::View::create({ 0, 0, 320, tableViewHeightForHeaderInSection(*table(), 0) });
    header->setBackgroundColor(gfx::Color::clear());
    return header;
}

double JobForumViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // These sums follow the layout in the cell builders and must change with them. For a
    // description of height h, the lecture buttons end at h + 101, within h + 103. Nine suited
    // jobs give 3 * 40 + 55 = 175, the last button ending at 160; fifteen hot jobs give 5 * 40 +
    // 75 = 275, the last ending at 265.
    switch (indexPath.section) {
    case 0:
        return heightForStringFontSizeAndWidth(shownDescription(lectureText("lectureDesc")), 14, 290) + 103;
    case 1:
        return hallButtonRows(suitedJobCount()) * 40 + 55;
    default:
        return hallButtonRows(hotJobList_.size()) * 40 + 75;
    }
}

std::shared_ptr<ui::TableViewCell> JobForumViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                         const ui::IndexPath& indexPath)
{
    switch (indexPath.section) {
    case 0:
        return hotLectureCell();
    case 1:
        return suitedJobsCell();
    default:
        return hotJobsCell();
    }
}

std::shared_ptr<ui::TableViewCell> JobForumViewController::hotLectureCell()
{
    auto cell = hallCell();
    auto& content = *cell->contentView();
    attentionLab_ = addHallHeading(content, { 0, 0, 320, 37 }, "　今日最受关注职位");
    const double headingBottom = attentionLab_->frame().maxY();
    addHallRule(content, { 10, headingBottom - 1, 300, 1 }, kHallRuleGrey);

    auto title = ui::Label::create({ 15, headingBottom + 1, 200, 30 });
    title->setBackgroundColor(gfx::Color::clear());
    title->setText(lectureText("lectureName"));
    title->setFont(gfx::Font::helvetica(18));
    title->setTextColor(gfx::Color::fromRgb255(63, 191, 190));
    content.addSubview(title);

    const std::string describe = shownDescription(lectureText("lectureDesc"));
    const double height = heightForStringFontSizeAndWidth(describe, 14, 290);
    // The label overlaps the title's lower 8 points and is 16 points taller than its text. With
    // the title ending at 68 it runs from 60 to h + 76, and that lower edge is where the buttons
    // are placed.
    auto description = ui::Label::create({ 15, title->frame().maxY() - 8, 290, height + 16 });
    description->setBackgroundColor(gfx::Color::clear());
    description->setText(describe);
    description->setTextColor(gfx::Color::gray());
    description->setNumberOfLines(0);
    description->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    description->setFont(gfx::Font::helvetica(14));
    content.addSubview(description);

    addCommentButtonCell(description->frame().maxY(), content);
    return cell;
}

void JobForumViewController::addCommentButtonCell(double y, ui::View& cell)
{
    std::weak_ptr<JobForumViewController> weakSelf = self();
    // The action is a member function pointer that the tap closure copies, so it stays valid after
    // this helper has returned. Each tap locks the weak pointer and does nothing once the screen
    // is gone.
    auto makeButton = [&](const gfx::Rect& frame, std::string title, void (JobForumViewController::*action)()) {
        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        button->setTitle(std::move(title));
        button->titleLabel()->setFont(gfx::Font::helvetica(15));
        button->setTitleColor(kHallAccent);
        button->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
        // The label's own alignment: the button still centres its title in the room the insets
        // leave, which keeps the count clear of the icon over the button's left end.
        button->titleLabel()->setTextAlignment(gfx::TextAlignment::Left);
        button->setImageEdgeInsets({ 0, 4, 0, 10 });
        button->setTitleEdgeInsets({ 0, 14, 0, 0 });
        button->addTarget(weakSelf, [weakSelf, action](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*action)();
        }, ui::ControlEvent::TouchUpInside);
        cell.addSubview(button);
        return button;
    };
    auto makeIcon = [&](const gfx::Rect& frame) {
        auto icon = ui::ImageView::create(frame);
        // The icon is added after the button and lies on top of it; with interaction off, a tap on
        // the icon reaches the button below.
        icon->setUserInteractionEnabled(false);
        cell.addSubview(icon);
        return icon;
    };

    commentBtm_ = makeButton({ 175, y - 5, 60, 30 }, commentTitle(), &JobForumViewController::postCommentBtmClick);
    commentImage_ = makeIcon({ 184, y + 2, 14, 14 });
    commentImage_->setImage(LectureForum::icon(LectureForum::kCommentIcon));

    praiseBtm_ = makeButton({ commentBtm_->frame().maxX(), y - 5, 60, 30 }, hallCountTitle(lectureText("praiseNum")),
                            &JobForumViewController::praiseBtmClick);
    // A reload during a praise call builds a new button, which must start disabled too. The
    // callback enables whichever button is current by then.
    praiseBtm_->setEnabled(!praising_);
    praseImage_ = makeIcon({ 245, y + 2, 14, 14 });
    LectureForum::showPraise(*praiseBtm_, *praseImage_, LectureForum::isPraised(lectureText("isPraise")));
}

// The cached pair is an optional around optionals: the outer one tells whether the lookup has been
// made, the inner ones whether each image was found. A missing image is therefore not looked up
// again for every button.
std::shared_ptr<ui::Button> JobForumViewController::jobButton(ui::View& cell, const gfx::Rect& frame,
                                                              const std::string& name, int tag,
                                                              void (JobForumViewController::*action)(int))
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(shownJobName(name));
    button->titleLabel()->setFont(gfx::Font::helvetica(14));
    button->setTitleColor(gfx::Color::fromRgb255(85, 85, 85));
    // Looked up once per screen: a row of hot jobs can hold hundreds of buttons.
    if (!jobButtonBackgrounds_)
        jobButtonBackgrounds_ = { LectureForum::buttonBackground(false), LectureForum::buttonBackground(true) };
    button->setBackgroundImage(jobButtonBackgrounds_->first);
    button->setBackgroundImage(jobButtonBackgrounds_->second, ui::ControlState::Highlighted);
    button->setTag(tag);
    std::weak_ptr<JobForumViewController> weakSelf = self();
    button->addTarget(weakSelf, [weakSelf, action, tag](ui::Control&) {
        if (auto screen = weakSelf.lock())
            ((*screen).*action)(tag);
    }, ui::ControlEvent::TouchUpInside);
    cell.addSubview(button);
    return button;
}

std::shared_ptr<ui::TableViewCell> JobForumViewController::suitedJobsCell()
{
    auto cell = hallCell();
    auto& content = *cell->contentView();
    addHallRule(content, { 0, 0, 320, 1 }, gfx::Color::fromRgb255(248, 248, 248));
    addHallHeading(content, { 0, 1, 320, 34 }, "　" + suitedJobsTitle());
    for (std::size_t i = 0; i < suitedJobCount(); ++i) {
        // An entry without a job still gets a button, with an empty title, so that grid places,
        // tags and the row height all go by the same index.
        const auto* job = std::get_if<std::shared_ptr<FitManJob>>(&fitManJobList_[i]);
        const std::string name = job && *job ? (*job)->textForKey("jobName") : std::string();
        jobButton(content, hallGridFrame(i, 50), name, kSuitedJobTag + static_cast<int>(i),
                  &JobForumViewController::jobBtmClick);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> JobForumViewController::hotJobsCell()
{
    auto cell = hallCell();
    auto& content = *cell->contentView();
    addHallRule(content, { 0, 0, 320, 1 }, kHallRuleGrey);
    auto heading = addHallHeading(content, { 0, 1, 320, 34 }, "　热门职位");
    addHallRule(content, { 0, heading->frame().maxY(), 320, 1 }, kHallRuleGrey);

    hotJobScroll_ = ui::ScrollView::create({ 0, 35, 320, 30 });
    hotJobScroll_->setBackgroundColor(kHallHeadingGrey);
    hotJobScroll_->setShowsHorizontalScrollIndicator(false);
    std::weak_ptr<JobForumViewController> weakSelf = self();
    for (std::size_t i = 0; i < jobIndustyList_.size(); ++i) {
        const int tag = kIndustryTag + static_cast<int>(i);
        auto button = ui::Button::create(ui::ButtonType::Custom, { static_cast<double>(i) * 90, 0, 90, 30 });
        button->setTitle(jobIndustyList_[i]->textForKey("industryName"));
        button->setTitleColor(gfx::Color::gray());
        button->setTitleColor(kHallAccent, ui::ControlState::Selected);
        button->setBackgroundColor(gfx::Color::clear());
        button->titleLabel()->setFont(gfx::Font::helvetica(16));
        button->setTag(tag);
        button->addTarget(weakSelf, [weakSelf, tag](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->chargeIndusty(tag);
        }, ui::ControlEvent::TouchUpInside);
        // The choice is drawn only here, as the button's selected state and the accent colour of
        // its underline. A change of currentIndusty_ therefore needs a reload to be seen.
        const bool chosen = static_cast<int>(i) == currentIndusty_;
        button->setSelected(chosen);
        hotJobScroll_->addSubview(button);

        const auto frame = button->frame();
        auto line = ui::View::create({ frame.x(), frame.maxY() - 2, frame.width(), 2 });
        line->setTag(kIndustryLineTag + static_cast<int>(i));
        line->setBackgroundColor(chosen ? kHallAccent : kHallRuleGrey);
        hotJobScroll_->addSubview(line);
    }
    // Each industry takes 90 points, so 5 entries make 450 in a bar 320 wide. The size is set
    // before the saved offset, which only makes sense within it.
    hotJobScroll_->setContentSize({ static_cast<double>(jobIndustyList_.size()) * 90, 30 });
    hotJobScroll_->setContentOffset({ static_cast<double>(currentOffSet_), 0 });
    content.addSubview(hotJobScroll_);

    // The bar spans 35 to 65, so the grid starts at 75, the same 75 that the row height adds for
    // this section.
    const double barBottom = hotJobScroll_->frame().maxY();
    for (std::size_t i = 0; i < hotJobList_.size(); ++i) {
        jobButton(content, hallGridFrame(i, barBottom + 10), hotJobList_[i]->textForKey("jobName"),
                  kHotJobTag + static_cast<int>(i), &JobForumViewController::HotIndustyJobBtmClick);
        table()->setHidden(false);
    }
    return cell;
}

void JobForumViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    // Only the lecture row opens a page of its own; in the other two sections the buttons do that,
    // and a tap beside them merely clears the selection.
    if (indexPath.section == 0 && hotJobLecture_)
        LectureForum::pushDetail(*this, lectureText("lectureName"), lectureText("lectureId"));
}
