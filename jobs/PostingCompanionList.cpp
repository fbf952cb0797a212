/*
 * Loads a table page by page from the service. askNextPage claims the next window and starts the
 * call; takePage settles that window with the same ticket, appends the items and decides whether
 * the footer stays. The ticket ties a reply to the window it was asked for, so an outdated reply
 * leaves rows and footer alone.
 */
#include "jobs/PostingCompanionList.h"

#include "core/Common.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Device.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"

#include <string>

PostingCompanionList::PostingCompanionList()
    : calls_(std::make_unique<ServiceCall>())
{
}

PostingCompanionList::~PostingCompanionList() = default;

void PostingCompanionList::initList()
{
    initTableView();
    // From system version 7 on the table starts 64 points down and loses the same height: a view
    // 568 high gets a table of 504.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    table()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    addFooter();
    footer()->setHidden(true);
    initProgress();
}

void PostingCompanionList::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // A page pushed on top also makes this view disappear; then the calls go on, so the list is
    // still filled on return.
    if (isMovingFromParentViewController()) {
        calls_->cancelAll();
        window_.reset();
    }
}

int PostingCompanionList::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(rows_.size());
}

void PostingCompanionList::askNextPage(std::string_view method, fnd::Value parameters, std::string_view listKey)
{
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    // The bounds were read before begin() claimed the window, and both are sent as text.
    parameters["beginIndex"] = std::to_string(asked.begin);
    parameters["endIndex"] = std::to_string(asked.end);
    calls_->start(
        *this, "page", [method = std::string(method), parameters] { return RequestCall::send(method, parameters); },
        [ticket = *ticket, listKey = std::string(listKey)](PostingCompanionList& screen, RequestCall::Outcome outcome) {
            screen.takePage(ticket, outcome, listKey);
        });
}

void PostingCompanionList::takePage(PagedWindow::Ticket ticket, const RequestCall::Outcome& outcome,
                                    std::string_view listKey)
{
    if (!outcome.succeeded()) {
        // A ticket that no longer counts ends here, before the alert.
        if (!window_.fail(ticket))
            return;
        Common::alerViewTip(outcome.kind == RequestCall::Outcome::Kind::ServiceError
                                ? outcome.description
                                : std::string(RequestCall::kNetworkErrorText));
        return;
    }
    const auto* total = fnd::member(outcome.data, "total");
    const long long count = total ? fnd::intValue(*total) : 0;
    std::vector<fnd::Value> items;
    if (const auto* list = fnd::member(outcome.data, listKey); list && list->is_array())
        for (const auto& item : *list)
            if (item.is_object())
                items.push_back(item);
    // A missing total reads as 0 and settles the window with no items, leaving the table as it
    // was.
    if (count <= 0) {
        window_.finish(ticket, 0);
        return;
    }
    if (!window_.finish(ticket, static_cast<int>(items.size()), count))
        return;
    rows_.insert(rows_.end(), items.begin(), items.end());
    // With a total of 45, pages of 20, 20 and 5 bring the rows to 45, which ends the list and
    // hides the footer.
    if (count == static_cast<long long>(rows_.size()))
        window_.markEnd();
    if (const auto& shown = footer())
        shown->setHidden(window_.atEnd());
    if (const auto& shown = table())
        shown->reloadData();
}
