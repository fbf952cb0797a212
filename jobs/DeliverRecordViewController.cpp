/*
 * Shows the user's applications in a table that loads one index window at a time. Each appearance
 * starts over: the list is emptied, the window reset, and the first records are fetched together
 * with the membership tier that decides what the state buttons read. Pulling the footer asks for
 * the next window and appends its records. Tickets from the window object tie a result to its
 * request, and a result whose ticket is no longer accepted leaves the list alone. Row taps open
 * the posting or job fair, while state buttons lead to the membership panel.
 */
#include "jobs/DeliverRecordViewController.h"

#include "account/UpgradeViewController.h"
#include "campus/JobFairDetailViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordCell.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"
#include "views/MemberPopupView.h"

#include <algorithm>

namespace {

// Copies out the entries that are objects and skips others. A missing or non-array "applyList"
// gives an empty result, which the callers treat as the end of the list.
std::vector<fnd::Value> applyRecords(const fnd::Value& data)
{
    std::vector<fnd::Value> records;
    if (const auto* list = fnd::member(data, "applyList"); list && list->is_array())
        for (const auto& record : *list)
            if (record.is_object())
                records.push_back(record);
    return records;
}

// Reads the same key from "jobInfo" and "recruitInfo". A missing or null id becomes empty text,
// which the row tap takes as nothing to open.
std::string deliverRecordId(const fnd::Value& info)
{
    const auto* id = fnd::member(info, "jobId");
    return id && !id->is_null() ? fnd::stringValue(*id) : std::string();
}

} // namespace

std::shared_ptr<DeliverRecordViewController> DeliverRecordViewController::create()
{
    return std::make_shared<DeliverRecordViewController>();
}

DeliverRecordViewController::DeliverRecordViewController()
{
    userId_ = UserDataManager::sharedUserDataManager()->getUserId();
    // An empty id is turned into no id, so later checks need only test whether userId_ is set.
    if (userId_ && userId_->empty())
        userId_.reset();
    searchParams_ = { { "userId", userId_.value_or("") }, { "deliverType", "" }, { "beginIndex", "0" },
                      { "endIndex", "20" } };
}

std::string DeliverRecordViewController::stateText(const fnd::Value& record)
{
    const auto* job = fnd::member(record, "jobInfo");
    const auto* state = job ? fnd::member(*job, "applyState") : nullptr;
    // A record without "jobInfo" or "applyState" counts as state 0 and reads "已送达", while an
    // unknown number such as 7 gives an empty title.
    switch (state ? fnd::intValue(*state) : 0) {
    case 0:
        return "已送达";
    case 1:
        return "已查看";
    case 2:
        return "已加入人才库";
    case 3:
        return "已邀请您面试";
    default:
        return "";
    }
}

// Maps a record's job type to the type id the posting screen is given: 2 becomes 1, 3 becomes 2,
// and other values pass through, so 1 and 2 both end up as 1.
long long DeliverRecordViewController::postingType(long long jobType)
{
    switch (jobType) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return jobType;
    }
}

// The real state is shown for tier 2 or when isFreeCheck_ is not 0. Otherwise the button carries
// the prompt text.
std::string DeliverRecordViewController::stateTitle(const fnd::Value& record) const
{
    return isVip_ == 2 || isFreeCheck_ != 0 ? stateText(record) : std::string(kCheckStateTitle);
}

void DeliverRecordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("投递记录"));

    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, 64, bounds.width(), bounds.height() - 64 });
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table()->setRowHeight(DeliverRecordCell::kRowHeight);
    view()->setBackgroundColor(gfx::Color::white());

    auto footer = ui::RefreshFooter::create();
    footer->attachToScrollView(table());
    std::weak_ptr<DeliverRecordViewController> weakSelf =
        std::static_pointer_cast<DeliverRecordViewController>(sharedBase());
    // The screen holds the footer, so the handler keeps only a weak pointer back to the screen.
    footer->onBeginRefreshing = [weakSelf](ui::RefreshView&) {
        if (auto screen = weakSelf.lock())
            screen->loadNextWindow();
    };
    recordsFooter_ = std::move(footer);

    tips_ = ui::Label::create();
    tips_->setFont(gfx::Font::helvetica(15));
    tips_->setTextColor(gfx::Color::gray());
    tips_->setTextAlignment(gfx::TextAlignment::Center);
    tips_->setNumberOfLines(0);
    tips_->setText(kEmptyText);
    const auto fits = tips_->sizeThatFits({ 210, 200 });
    const double width = std::min(fits.width, 210.0);
    // The label is centred on a width of 320: text 180 wide starts at x = 70.
    tips_->setFrame({ (320 - width) / 2, bounds.height() / 2 - 80, width, std::min(fits.height, 200.0) });
    tips_->setHidden(true);
    view()->addSubview(tips_);

    initProgress();
}

void DeliverRecordViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void DeliverRecordViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Runs on every return to this screen too, so coming back from the upgrade page fetches the
    // tier and the list again.
    getServerData();
}

void DeliverRecordViewController::setWindow(const PagedWindow::Window& window)
{
    searchParams_["beginIndex"] = std::to_string(window.begin);
    searchParams_["endIndex"] = std::to_string(window.end);
}

// Restarts the list from its first window. Without a user id it shows the empty text and sends no
// request.
void DeliverRecordViewController::getServerData()
{
    list_.clear();
    table()->reloadData();
    tips_->setHidden(true);
    // A next window still loading belongs to the old list, so it is cancelled before the window is
    // reset. Its footer is ended here because its own result would have done that.
    calls_.cancel("page");
    if (recordsFooter_->isRefreshing())
        recordsFooter_->endRefreshing();
    window_.reset();
    setWindow(window_.next());
    if (!userId_) {
        tips_->setHidden(false);
        return;
    }
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    // The worker gets its own copies of the parameters and user id, so it never reads members that
    // the main thread may change meanwhile.
    const fnd::Value parameters = searchParams_;
    calls_.start(
        *this, "first",
        [parameters, userId = *userId_] {
            FirstWindow loaded;
            loaded.data = UserRequest::getApplyList(parameters);
            // The tier is loaded in the same call as the records, so it is known before the rows
            // that depend on it are made.
            loaded.tier = UserDataManager::sharedUserDataManager()->getVipState(userId);
            return loaded;
        },
        [ticket = *ticket](DeliverRecordViewController& screen, FirstWindow loaded) {
            screen.firstWindowLoaded(ticket, std::move(loaded));
        });
}

void DeliverRecordViewController::firstWindowLoaded(PagedWindow::Ticket ticket, FirstWindow loaded)
{
    // Stored before the result is checked, so the tier is kept even when the list failed to load.
    isVip_ = loaded.tier;
    if (!loaded.data) {
        // Only a failure whose ticket is still accepted raises the alert. The list stays empty,
        // and the empty text stays hidden because the load did not show that there are no records.
        if (window_.fail(ticket))
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        table()->reloadData();
        return;
    }
    // The records are copied out before the response is moved into userApplyList_ below.
    auto records = applyRecords(*loaded.data);
    if (!window_.finish(ticket, static_cast<int>(records.size())))
        return;
    if (records.empty())
        window_.markEnd();
    userApplyList_ = std::move(*loaded.data);
    list_ = std::move(records);
    updateTable();
}

void DeliverRecordViewController::loadNextWindow()
{
    // The window is asked for before begin(), but written to searchParams_ only once a ticket is
    // granted, so a refused pull leaves the parameters unchanged.
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket) {
        // The list has ended, or its first window is still on its way.
        endFooterAfter(0.2);
        return;
    }
    setWindow(asked);
    const fnd::Value parameters = searchParams_;
    calls_.start(
        *this, "page", [parameters] { return UserRequest::getApplyList(parameters); },
        [ticket = *ticket](DeliverRecordViewController& screen, std::optional<fnd::Value> data) {
            screen.nextWindowLoaded(ticket, data);
        });
}

void DeliverRecordViewController::nextWindowLoaded(PagedWindow::Ticket ticket, const std::optional<fnd::Value>& data)
{
    if (!data) {
        if (window_.fail(ticket))
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        endFooterAfter(0);
        return;
    }
    auto records = applyRecords(*data);
    if (!window_.finish(ticket, static_cast<int>(records.size())))
        return;
    if (records.empty())
        window_.markEnd();
    // userApplyList_ holds just the latest response, while list_ collects the records of all
    // windows loaded since the last restart.
    userApplyList_ = *data;
    list_.insert(list_.end(), records.begin(), records.end());
    table()->reloadData();
    endFooterAfter(0);
}

void DeliverRecordViewController::updateTable()
{
    tips_->setHidden(!list_.empty());
    table()->reloadData();
}

// Even a delay of 0 goes through the main run loop. The footer is held weakly, so nothing happens
// if the screen has gone by then.
void DeliverRecordViewController::endFooterAfter(double seconds)
{
    std::weak_ptr<ui::RefreshView> weakFooter = recordsFooter_;
    fnd::RunLoop::main().performAfter(seconds, weakFooter, [weakFooter] {
        if (auto footer = weakFooter.lock())
            footer->endRefreshing();
    });
}

// Every state button leads here, whatever its title reads. The tier is asked for afresh, and the
// panel appears only if it is not 2. The answer is not stored, so the titles keep following isVip_
// until the next first window arrives.
void DeliverRecordViewController::checkStateBtnClick()
{
    if (!userId_)
        return;
    calls_.start(
        *this, "tier", [userId = *userId_] { return UserDataManager::sharedUserDataManager()->getVipState(userId); },
        [](DeliverRecordViewController& screen, long long tier) {
            // The open panel is checked when the answer arrives, not at the tap, so two quick taps
            // cannot stack two panels.
            if (tier == 2 || screen.checkbgview_)
                return;
            std::weak_ptr<DeliverRecordViewController> weakSelf =
                std::static_pointer_cast<DeliverRecordViewController>(screen.sharedBase());
            screen.checkbgview_ = MemberPopupView::show(
                *screen.view(),
                [weakSelf] {
                    if (auto self = weakSelf.lock())
                        self->joinVIPClick();
                },
                [weakSelf] {
                    if (auto self = weakSelf.lock())
                        self->cancelBtnClick();
                },
                MemberPopupView::kDeliveryTracking);
        });
}

void DeliverRecordViewController::cancelBtnClick()
{
    MemberPopupView::remove(*view(), checkbgview_);
    checkbgview_.reset();
}

void DeliverRecordViewController::joinVIPClick()
{
    // Uses the tier from the last first window. The panel stays open while the upgrade page is
    // pushed. After the return has reloaded the tier, another tap here closes the panel if it is
    // now 2.
    if (isVip_ == 2) {
        cancelBtnClick();
        return;
    }
    push(UpgradeViewController::create());
}

int DeliverRecordViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

std::shared_ptr<ui::TableViewCell> DeliverRecordViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath)
{
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The conditional yields a temporary copy, kept alive by the const reference until the method
    // returns. A row outside the list gets an empty object and so a row with blank texts.
    const auto& record = row < list_.size() ? list_[row] : fnd::Value::object();
    auto cell = DeliverRecordCell::create(record, stateTitle(record));
    std::weak_ptr<DeliverRecordViewController> weakSelf =
        std::static_pointer_cast<DeliverRecordViewController>(sharedBase());
    cell->onStateTap = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->checkStateBtnClick();
    };
    return cell;
}

double DeliverRecordViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return DeliverRecordCell::kRowHeight;
}

void DeliverRecordViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    // Deselected at once, before any early return, so the row does not stay marked when nothing
    // opens.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= list_.size())
        return;
    const auto& record = list_[row];
    // "jobInfo" takes precedence: if it is an object without an id, the tap ends here and
    // "recruitInfo" is not tried.
    if (const auto* job = fnd::member(record, "jobInfo"); job && job->is_object()) {
        const auto jobId = deliverRecordId(*job);
        if (jobId.empty())
            return;
        const auto* type = fnd::member(*job, "jobType");
        auto posting = PartTimeViewController::create();
        // A missing "jobType" counts as 0 and is passed on as 0, while a 3 reaches the posting
        // screen as 2.
        posting->setTypeID(static_cast<int>(postingType(type ? fnd::intValue(*type) : 0)));
        posting->setJobID(jobId);
        push(posting);
        return;
    }
    const auto* fair = fnd::member(record, "recruitInfo");
    const auto recruitId = fair ? deliverRecordId(*fair) : std::string();
    if (recruitId.empty())
        return;
    auto detail = JobFairDetailViewController::create();
    detail->setRecruitId(recruitId);
    push(detail);
}

void DeliverRecordViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push, because the navigation controller reads it when the screen is pushed.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
