#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"
#include "service/RequestCall.h"

#include <memory>
#include <string_view>
#include <vector>

class ServiceCall;

// What the posting's two companion lists (the company's other jobs, the similar job groups)
// share: a table of rows paged by 20 from the pull-up footer, one page on its way at a time.
// A successful reply with a positive `total` appends its items and shows the footer while more
// remain; a refusal shows the service's text and a failure the network alert, the rows and the
// window staying as they were. A reply for a window that no longer counts changes nothing, and
// leaving the navigation stack ends every reply's way to the screen. Main thread only.
class PostingCompanionList : public BaseViewController {
public:
    static constexpr int kLoadIndex = 20;

    PostingCompanionList();
    ~PostingCompanionList() override;

    // The window the next page asks for.
    int beginIndex() const { return window_.next().begin; }
    int endIndex() const { return window_.next().end; }

    void viewDidDisappear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;

protected:
    // The table under the navigation bar on the light grey, its footer hidden, and the overlay.
    void initList();
    // The next page of method, unless one is on its way or the list has ended: parameters with
    // the window's "beginIndex" and "endIndex" added; the items come from the reply's listKey.
    void askNextPage(std::string_view method, fnd::Value parameters, std::string_view listKey);

    std::vector<fnd::Value> rows_;

private:
    void takePage(PagedWindow::Ticket ticket, const RequestCall::Outcome& outcome, std::string_view listKey);

    PagedWindow window_ { kLoadIndex, 1 };
    std::unique_ptr<ServiceCall> calls_;
};
