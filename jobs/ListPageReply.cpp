/*
 * Applies one page reply to a list screen: the ticket is settled with the window first, and only
 * an accepted page adds rows and refreshes the footer and table.
 */
#include "jobs/ListPageReply.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"

void ListPageReply::apply(BaseViewController& screen, PagedWindow& window, PagedWindow::Ticket ticket,
                          const RequestCall::Outcome& outcome, std::string_view listKey, std::vector<fnd::Value>& rows)
{
    if (!outcome.succeeded()) {
        // A failure the window does not accept for this ticket stays silent, so no alert appears
        // for it.
        if (!window.fail(ticket))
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
    if (count <= 0) {
        window.finish(ticket, 0);
        return;
    }
    if (!window.finish(ticket, static_cast<int>(items.size()), count))
        return;
    rows.insert(rows.end(), items.begin(), items.end());
    // Compared after the insert, since the total covers all pages: 20 rows held plus 3 new ones
    // against a total of 23 ends the list and hides the footer.
    if (count == static_cast<long long>(rows.size()))
        window.markEnd();
    if (const auto& footer = screen.footer())
        footer->setHidden(window.atEnd());
    if (const auto& table = screen.table())
        table->reloadData();
}
