/*
 * Loads travel jobs window by window into one growing list and shows them in a table. A load takes
 * a ticket from the window, sends a request and holds both until the reply, a failure or a cancel
 * gives the ticket back. The reply handlers act only on the request held at that moment, so a late
 * callback changes nothing. Each change of the list is followed by a table reload, which keeps the
 * row count and the list in step.
 */
#include "campus/PartTravelListViewController.h"

#include "campus/CareerTalkCell.h"
#include "campus/TravelDetailViewController.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr int kTravelListTag = 0;

// A missing or null member reads as empty text, so an incomplete job still gives a row.
std::string travelListText(const fnd::Value& record, std::string_view key)
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<PartTravelListViewController> PartTravelListViewController::create()
{
    return std::make_shared<PartTravelListViewController>();
}

PartTravelListViewController::PartTravelListViewController() = default;

PartTravelListViewController::~PartTravelListViewController()
{
    if (request_)
        request_->cancel();
}

void PartTravelListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("兼职旅游"));
    initTableView();
    const bool seven = fnd::Device::current().systemVersionNumber() >= 7;
    // From system version 7 on, the table starts 64 points down. On a 568 point screen it is then
    // 440 high, and 504 on earlier systems, where it starts at 0.
    const double top = seven ? 64 : 0;
    const auto screen = ui::Screen::main().bounds();
    table()->setFrame({ 0, top, screen.width(), screen.height() - top - 64 });
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table()->setBackgroundColor(gfx::Color::white());
    // The dequeue call with an index path relies on this registration, so it has to come before
    // the first reload.
    table()->registerCellClass<CareerTalkCell>(CareerTalkCell::kReuseIdentifier);
    initProgress();
    initNoDataTips(view()->frame(), kNoDataText);
    addFooter();
    addHeader();
    BdhDtmIShZYWTJbd();
}

void PartTravelListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PartTravelListViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Opening a job's detail also hides this screen, but the load goes on then; it is cancelled
    // only when the screen leaves its parent.
    if (isMovingFromParentViewController())
        cancelRequest();
}

void PartTravelListViewController::addHeader()
{
    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table());
    // The screen keeps the header, so a strong pointer in the handler would form a cycle and
    // neither would be freed.
    std::weak_ptr<PartTravelListViewController> weakSelf =
        std::static_pointer_cast<PartTravelListViewController>(sharedBase());
    header->onBeginRefreshing = [weakSelf](ui::RefreshView& refreshView) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        screen->refresh();
        // The header closes as soon as the new load has been sent, without waiting for the reply;
        // the loading overlay shows the rest of the wait.
        screen->doneWithView(refreshView);
    };
    setHeader(header);
}

void PartTravelListViewController::refresh()
{
    // The cancel comes before the reset because it hands the old ticket back to the window, which
    // then starts again from the beginning.
    cancelRequest();
    window_.reset();
    list_ = fnd::Value::array();
    NoDataTips()->setHidden(true);
    // The table is reloaded while the list is empty, so it cannot ask for a row that has just been
    // dropped.
    table()->reloadData();
    BdhDtmIShZYWTJbd();
}

void PartTravelListViewController::cancelRequest()
{
    if (request_) {
        // The pointer is moved out first, so a callback raised by the cancel finds no current
        // request and returns at once. The overlay is ended only here, where a request had started
        // it.
        auto request = std::move(request_);
        request->cancel();
        endLoadingAnimation();
    }
    // No reply will settle this ticket any more, so it is reported to the window as failed.
    if (ticket_)
        window_.fail(*ticket_);
    ticket_.reset();
}

void PartTravelListViewController::BdhDtmIShZYWTJbd()
{
    const auto range = window_.next();
    const auto ticket = window_.begin();
    // Without a ticket nothing is sent, and the return comes before the overlay starts, which
    // keeps its starts and ends paired.
    if (!ticket)
        return;
    ticket_ = ticket;
    startLoadingAnimation();
    const fnd::Value parameters { { "beginIndex", std::to_string(range.begin) },
                                  { "endIndex", std::to_string(range.end) } };
    const auto parameter = Common::desEncryptionParma(parameters);
    // The body is kept until the reply, when its size is counted together with the size of the
    // answer.
    sentBody_ = RequestEnvelope::body(kMethod, parameter);
    request_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kTravelListTag, kMethod);
    request_->startAsynchronous();
}

void PartTravelListViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // A callback from a request that was cancelled or replaced stops here, before it can touch the
    // ticket or overlay of the current one.
    if (!request || request != request_ || !ticket_)
        return;
    request_.reset();
    const auto ticket = *ticket_;
    ticket_.reset();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(sentBody_), request->responseData().size());
    endLoadingAnimation();
    const auto judged = judgeReplyData(false, request->responseString(), kMethod);
    if (!judged.succeeded()) {
        // The rows already loaded stay; only this window is reported as failed.
        window_.fail(ticket);
        return;
    }
    // Entries that are not objects are dropped, and a reply without a jobs array counts as zero
    // jobs. The window is told the number that is left.
    fnd::Value jobs = fnd::Value::array();
    if (const fnd::Value* found = fnd::member(judged.data, "jobs"); found && found->is_array())
        for (const auto& job : *found)
            if (job.is_object())
                jobs.push_back(job);
    // Rows are added only if the window still accepts the ticket, so an outdated page cannot mix
    // into the list.
    if (!window_.finish(ticket, static_cast<int>(jobs.size())))
        return;
    for (auto& job : jobs)
        list_.push_back(std::move(job));
    // The test is on the whole list, so an empty later page does not bring up the tip over
    // existing rows.
    NoDataTips()->setHidden(!list_.empty());
    table()->reloadData();
}

void PartTravelListViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || request != request_ || !ticket_)
        return;
    request_.reset();
    const auto ticket = *ticket_;
    ticket_.reset();
    endLoadingAnimation();
    // The message appears only if the window still recognised the ticket.
    if (window_.fail(ticket))
        Common::alerViewTip(RequestCall::kNetworkErrorText);
}

void PartTravelListViewController::fillTravelCell(CareerTalkCell& cell, const fnd::Value& job)
{
    // The time keeps its first 11 UTF-16 units: "2015-03-01 10:20" would become "2015-03-01 ".
    cell.fill(travelListText(job, "name"), fnd::utf16Prefix(travelListText(job, "createTime"), 11),
              travelListText(job, "regionName"), std::string());
    auto time = cell.timeLabel()->frame();
    cell.timeLabel()->setFrame({ time.x(), time.y(), 80, time.height() });
    const auto area = cell.areaLabel()->frame();
    cell.areaLabel()->setFrame({ 120, area.y(), 180, area.height() });
    auto& content = *cell.contentView();
    // The marker is looked up by tag before one is made, so filling a reused cell again does not
    // pile up markers. It covers x 105 to 117, just left of the area text at 120.
    auto marker = std::dynamic_pointer_cast<ui::ImageView>(content.viewWithTag(kLocationTag));
    if (!marker) {
        marker = ui::ImageView::create(gfx::Rect {});
        marker->setTag(kLocationTag);
        if (auto picture = Common::packagePicture("locationmap"))
            marker->setImage(*picture);
        content.addSubview(marker);
    }
    marker->setFrame({ 105, area.y() + 6, 12, 12 });
    // The row's marker is the location picture; the cell's own stays without a size.
    cell.iconImgView()->setFrame({});
    cell.iconImgView()->setHidden(false);
}

int PartTravelListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

std::shared_ptr<ui::TableViewCell> PartTravelListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CareerTalkCell>(
        tableView.dequeueReusableCell(CareerTalkCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = CareerTalkCell::create();
    fillTravelCell(*cell, list_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void PartTravelListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The sign is tested before the cast, since a negative row would turn into a huge unsigned
    // number.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list_.size())
        return;
    auto detail = TravelDetailViewController::create();
    detail->setTravelJobID(travelListText(list_[static_cast<std::size_t>(indexPath.row)], "id"));
    if (auto navigation = navigationController())
        navigation->pushViewController(detail, true);
}
