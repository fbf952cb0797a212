/*
 * Pages through the user's system messages and decides what a tap on each kind does. A load takes
 * a ticket from window_, and listEnded hands that ticket back with the outcome unless the request
 * was cancelled; showPage changes msgList_ only for a reply the window accepts. window_,
 * listRequest_ and msgList_ have to stay in step, so a fresh start cancels the request first, then
 * resets the window, then asks. Taps on two of the kinds go through calls_, which marks the
 * message read before the follow-up runs.
 */
#include "account/MessageNotifyViewController.h"

#include "account/MessageDetailsViewController.h"
#include "account/MessageNotifyCell.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/CommonReques.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr const char* kSysMsgListMethod = "/msg/sysMsgList";
// The key for mark-read work in calls_. The tap handler checks the same key that markRead() starts
// under, which is what holds back a second tap.
constexpr const char* kMarkReadKind = "read";

std::string messageNotifyId(const fnd::Value& message)
{
    const auto* value = fnd::member(message, "id");
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<MessageNotifyViewController> MessageNotifyViewController::create()
{
    return std::make_shared<MessageNotifyViewController>();
}

MessageNotifyViewController::~MessageNotifyViewController()
{
    if (listRequest_)
        listRequest_->cancel();
}

void MessageNotifyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("消息通知"));
    // Has to come before the lines below, which use table(). The no-data tip likewise takes its
    // frame from the table, so it is set up after the table has its final one.
    initTableView();
    const double height = ui::Screen::main().bounds().height();
    table()->setFrame({0, 64, 320, height - 64});
    table()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table()->setSeparatorColor(gfx::Color::fromRgb255(229, 229, 229));
    table()->setTableFooterView(ui::View::create());
    initProgress();
    addFooter();
    // Hidden until showPage() finds that the service has more messages than the list holds.
    footer()->setHidden(true);
    initNoDataTips(table()->frame(), kNoDataText);
}

void MessageNotifyViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void MessageNotifyViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Each appearance starts again from the first window; its reply replaces the list.
    cancelList();
    window_.reset();
    getSysMsgList(UserDataManager::sharedUserDataManager()->getUserId().value_or(""));
    // Redraws the rows already held; they stay in view until the reply for the first window
    // replaces them.
    table()->reloadData();
}

void MessageNotifyViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed screen cancels nothing; only leaving the parent does. A mark-read
    // call can therefore finish while a detail screen is on top.
    if (isMovingFromParentViewController()) {
        cancelList();
        calls_.cancelAll();
    }
}

void MessageNotifyViewController::BdhDtmIShZYWTJbd()
{
    getSysMsgList(UserDataManager::sharedUserDataManager()->getUserId().value_or(""));
}

void MessageNotifyViewController::getSysMsgList(const std::string& userId)
{
    // Without a ticket nothing has been started yet, neither animation nor request, so a refused
    // pull of the footer leaves nothing to undo.
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto asked = window_.next();
    startLoadingAnimation();
    const fnd::Value parameters{{"userId", userId},
                                {"beginIndex", std::to_string(asked.begin)},
                                {"endIndex", std::to_string(asked.end)}};
    listRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        {}, Common::desEncryptionParma(parameters), 0, kSysMsgListMethod);
    std::weak_ptr<MessageNotifyViewController> weakSelf =
        std::static_pointer_cast<MessageNotifyViewController>(sharedBase());
    const auto listTicket = *ticket;
    // The ticket travels with the callback so that the window can tell which load a reply belongs
    // to. The screen is captured weakly because it owns the request that owns this callback.
    listRequest_->onCompleted = [weakSelf, listTicket](net::HttpRequest& request) {
        if (auto self = weakSelf.lock())
            self->listEnded(listTicket, request);
    };
    listRequest_->startAsynchronous();
}

void MessageNotifyViewController::listEnded(PagedWindow::Ticket ticket, net::HttpRequest& request)
{
    // A cancelled request was already moved out by cancelList(), and listRequest_ may by now hold
    // its successor, which must not be dropped here.
    if (listRequest_.get() == &request)
        listRequest_.reset();
    // A cancelled load leaves the window alone: viewDidAppear() has reset it, or the screen is
    // leaving.
    if (request.isCancelled())
        return;
    const auto reply = judgeReply(request.error().has_value(), request.responseString(), kSysMsgListMethod);
    endLoadingAnimation();
    if (reply.outcome == JudgedReply::Outcome::Failed) {
        // The alert appears only if the window accepts the failure for this ticket.
        if (window_.fail(ticket))
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // A refusal carries no list: it reads as an empty first page; a refused later page
    // changes nothing.
    if (!reply.succeeded() && !window_.next().first) {
        window_.fail(ticket);
        return;
    }
    const fnd::Value data = reply.succeeded() ? reply.data : fnd::Value();
    const auto* totalValue = fnd::member(data, "total");
    const long long total = totalValue ? fnd::intValue(*totalValue) : 0;
    const auto* messagesValue = fnd::member(data, "messages");
    // Messages count only when they form an array and the total is at least 1; a total of 0 beside
    // three messages still gives an empty page.
    const fnd::Value messages = messagesValue && messagesValue->is_array() && total >= 1 ? *messagesValue
                                                                                        : fnd::Value::array();
    // The window is told how many messages came and returns the range that was asked for; if it
    // returns none, the reply is discarded and the list stays as it is.
    if (const auto asked = window_.finish(ticket, static_cast<int>(messages.size())))
        showPage(*asked, messages, total);
}

void MessageNotifyViewController::showPage(const PagedWindow::Window& asked, const fnd::Value& messages,
                                           long long total)
{
    // Only the first window replaces the list; later ones append, so rows already shown keep their
    // places.
    if (asked.first)
        msgList_.clear();
    for (const auto& message : messages)
        msgList_.push_back(message);
    total_ = total;
    // With a total of 45 and pages of 20 the list grows to 20, 40 and 45, and only the third page
    // completes it. An empty reply gives 0 >= 0, which also counts as complete: the footer hides
    // and the no-data tip shows.
    const bool complete = static_cast<long long>(msgList_.size()) >= total_;
    if (complete)
        window_.markEnd();
    if (footer())
        footer()->setHidden(complete);
    NoDataTips()->setHidden(!msgList_.empty());
    table()->reloadData();
}

void MessageNotifyViewController::cancelList()
{
    // Moved out before cancelling, so a completion that runs inside cancel() finds listRequest_
    // empty.
    if (listRequest_) {
        auto pending = std::move(listRequest_);
        pending->cancel();
    }
}

int MessageNotifyViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(msgList_.size());
}

double MessageNotifyViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The cast turns a negative row into a very large one, so the single comparison below rejects
    // both ends of the range.
    const auto row = static_cast<std::size_t>(indexPath.row);
    return row < msgList_.size() ? MessageNotifyCell::rowHeight(msgList_[row]) : 0;
}

std::shared_ptr<ui::TableViewCell> MessageNotifyViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<MessageNotifyCell>(
        tableView.dequeueReusableCell(MessageNotifyCell::kReuseIdentifier));
    if (!cell)
        cell = MessageNotifyCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < msgList_.size())
        cell->fill(msgList_[row]);
    return cell;
}

void MessageNotifyViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // While one message is being marked read, a tap on any row is only deselected.
    if (row >= msgList_.size() || calls_.running(kMarkReadKind))
        return;
    const auto& message = msgList_[row];
    // A copy, not a reference into msgList_: the list may be replaced before the mark-read call
    // ends, and the follow-up still needs the id.
    const auto messageId = messageNotifyId(message);
    const auto* kind = fnd::member(message, "linkType");
    // A message without "linkType" gives 0 and so opens its detail.
    switch (kind ? fnd::intValue(*kind) : 0) {
    case MessageNotifyCell::kApplicationKind:
        markRead(messageId, [](MessageNotifyViewController& self) {
            self.pushHidingBottomBar(DeliverRecordViewController::create());
        });
        break;
    case MessageNotifyCell::kPlainKind:
        markRead(messageId, [messageId](MessageNotifyViewController& self) { self.markReadInList(messageId); });
        break;
    default: {
        auto details = MessageDetailsViewController::create();
        // Set before the push, because the detail screen sends its request as soon as it has
        // appeared. Nothing is marked read from here for this kind.
        details->setMessageId(messageId);
        pushHidingBottomBar(details);
        tableView.deselectRowAtIndexPath(indexPath, false);
        break;
    }
    }
}

// The worker's part captures only the id and touches no state of the screen. The follow-up
// receives the screen as an argument, so it need not capture a pointer that could outlive it or
// keep it alive.
void MessageNotifyViewController::markRead(const std::string& messageId,
                                           std::function<void(MessageNotifyViewController&)> then)
{
    // The service's answer changes nothing here: the tap goes on whatever it says.
    calls_.start(
        *this, kMarkReadKind, [messageId] { JobRequest::setMessageReaded(messageId); },
        [then = std::move(then)](MessageNotifyViewController& self) { then(self); });
}

void MessageNotifyViewController::markReadInList(const std::string& messageId)
{
    // Searches by id rather than by the tapped row, since a reload may have moved the message in
    // the meantime. The loop runs to the end, so each entry with the same id is updated.
    for (std::size_t row = 0; row < msgList_.size(); ++row) {
        auto& message = msgList_[row];
        if (messageNotifyId(message) != messageId)
            continue;
        // Stored in the list as well as shown, so the title stays grey when the row is filled
        // again after scrolling.
        if (message.is_object())
            message["isReaded"] = "1";
        const ui::IndexPath path{0, static_cast<int>(row)};
        // A row that is off screen has no cell to recolour; fill() gives it the right colour when
        // it comes into view.
        if (auto cell = std::dynamic_pointer_cast<MessageNotifyCell>(table()->cellForRowAtIndexPath(path)))
            cell->colourTitle(message);
    }
}

void MessageNotifyViewController::pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen)
{
    // Has to be set before the push, which is when the navigation reads it.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}
