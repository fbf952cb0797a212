/*
 * Loads the user's feedback messages page by page and lists them; a tap opens the detail screen of
 * one. Each appearance cancels the request in flight, resets window_ and asks for the first page.
 * window_ supplies a ticket and an index range for each request, and listEnded() gives the ticket
 * back through finish() or fail(). Success and failure both arrive there, and a reply counts only
 * if it belongs to the request in listRequest_. The accepted messages go into opinionList_, which
 * the table methods read.
 */
#include "account/MyOpinionViewController.h"

#include "account/OpinionDetailViewController.h"
#include "account/OpinionThreadCell.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr const char* kOpinionListMethod = "/msg/cusMsgList";
constexpr int kOpinionListTag = 0;

std::string opinionListText(const fnd::Value& message, std::string_view key)
{
    const auto* value = fnd::member(message, key);
    // A missing member and a JSON null both become an empty text.
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<MyOpinionViewController> MyOpinionViewController::create()
{
    return std::make_shared<MyOpinionViewController>();
}

MyOpinionViewController::~MyOpinionViewController()
{
    // The screen is the request's delegate, so a request still out is stopped when the screen
    // goes.
    if (listRequest_)
        listRequest_->cancel();
}

void MyOpinionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("我的反馈"));
    initTableView();
    const auto screen = ui::Screen::main().bounds();
    // Set before initNoDataTips(), which is given the table's frame for the hint.
    table()->setFrame({0, 64, screen.width(), screen.height() - 64});
    addFooter();
    initNoDataTips(table()->frame(), kNoDataText);
    NoDataTips()->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    NoDataTips()->setNumberOfLines(2);
    initProgress();
}

void MyOpinionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void MyOpinionViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The rows stay until the first page's reply replaces them.
    cancelList();
    // The old request is cancelled before the window starts over, so that its reply cannot be
    // counted against the new range.
    window_.reset();
    BdhDtmIShZYWTJbd();
}

void MyOpinionViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Cancels only when the screen leaves the stack. Under a pushed detail screen the request may
    // go on.
    if (isMovingFromParentViewController())
        cancelList();
}

void MyOpinionViewController::cancelList()
{
    if (listRequest_) {
        // Moving the pointer out empties listRequest_ first. Should cancel() report back at once,
        // listEnded() finds a request that no longer matches and ignores it.
        auto pending = std::move(listRequest_);
        pending->cancel();
    }
}

void MyOpinionViewController::BdhDtmIShZYWTJbd()
{
    const auto ticket = window_.begin();
    // Without a ticket there is nothing to ask for, and returning here also keeps the loading
    // animation from starting without a request to end it.
    if (!ticket)
        return;
    const auto asked = window_.next();
    startLoadingAnimation();
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    const auto parameter = Common::desEncryptionParma(
        {{"userId", userId}, {"beginIndex", std::to_string(asked.begin)}, {"endIndex", std::to_string(asked.end)}});
    listRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kOpinionListTag,
        kOpinionListMethod);
    // The ticket and the body are stored before the request starts, because listEnded() needs
    // both: the ticket to settle the window, the body to measure what was sent.
    listTicket_ = *ticket;
    listBody_ = RequestEnvelope::body(kOpinionListMethod, parameter);
    listRequest_->startAsynchronous();
}

void MyOpinionViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    listEnded(request);
}

void MyOpinionViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    listEnded(request);
}

void MyOpinionViewController::listEnded(const std::shared_ptr<net::HttpRequest>& request)
{
    // A reply of a replaced or cancelled request leaves here, before it can end the animation or
    // use the ticket of the current one.
    if (request != listRequest_)
        return;
    listRequest_.reset();
    endLoadingAnimation();
    if (request->error()) {
        window_.fail(listTicket_);
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // The traffic is counted before the reply is judged, so a reply that is refused below is
    // included too.
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(listBody_), request->responseData().size());
    const auto reply = judgeReplyData(false, request->responseString(), kOpinionListMethod);
    if (reply.outcome == JudgedReply::Outcome::Failed) {
        window_.fail(listTicket_);
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // A reply that neither failed nor succeeded gives the ticket back without an alert from here;
    // the rows stay as they are.
    if (!reply.succeeded()) {
        window_.fail(listTicket_);
        return;
    }
    const auto* messages = fnd::member(reply.data, "messages");
    // Messages that are missing or not an array count as 0. The insert below depends on this, as
    // it dereferences the pointer only for a count above 0.
    const int count = messages && messages->is_array() ? static_cast<int>(messages->size()) : 0;
    const auto asked = window_.finish(listTicket_, count);
    // No range back means the ticket is not accepted, and the list stays untouched.
    if (!asked)
        return;
    // The first page replaces the rows and later ones are appended: with 20 old rows, a first page
    // of 10 leaves 10, and a next page of 5 makes 15.
    if (asked->first)
        opinionList_.clear();
    if (count > 0)
        opinionList_.insert(opinionList_.end(), messages->begin(), messages->end());
    NoDataTips()->setHidden(!opinionList_.empty());
    table()->reloadData();
}

int MyOpinionViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(opinionList_.size());
}

double MyOpinionViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return OpinionThreadCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> MyOpinionViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<OpinionThreadCell>(
        tableView.dequeueReusableCell(OpinionThreadCell::kReuseIdentifier));
    // Nothing is registered for this identifier here, so an empty reuse queue is met by making a
    // cell.
    if (!cell)
        cell = OpinionThreadCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < opinionList_.size())
        cell->fill(opinionListText(opinionList_[row], "replyUserName"),
                   opinionListText(opinionList_[row], "replyContent"));
    return cell;
}

void MyOpinionViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= opinionList_.size())
        return;
    // Greys the text of the cell on show only; opinionList_ records nothing of it. The cell can be
    // null when the row is not visible.
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath))
        cell->textLabel()->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    auto detail = OpinionDetailViewController::create();
    detail->setOpinionId(opinionListText(opinionList_[row], "id"));
    detail->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(detail, true);
}
