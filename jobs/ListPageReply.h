#pragma once

#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"
#include "service/RequestCall.h"

#include <string_view>
#include <vector>

class BaseViewController;

// How the posting's two companion lists take a page: a successful reply with a positive
// `total` appends the items of `listKey` and shows the pull-up footer while more remain; a
// refusal shows the service's text and a failure the network alert, the rows and the window
// staying as they were. A reply for a window that no longer counts changes nothing.
// Main thread only.
class ListPageReply {
public:
    static void apply(BaseViewController& screen, PagedWindow& window, PagedWindow::Ticket ticket,
                      const RequestCall::Outcome& outcome, std::string_view listKey, std::vector<fnd::Value>& rows);
};
