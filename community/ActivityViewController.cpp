/*
 * Loads a list of activities window by window and shows it as table rows. A load takes a ticket
 * from window_ and sends a tagged request; the reply hands the ticket back, and its rows are
 * appended to list_, which the table methods read. The same reply decides whether the pull-up
 * footer stays on the table. A refresh or leaving the screen cancels the request and drops the
 * ticket and the window together, so that the three stay in step.
 */
#include "community/ActivityViewController.h"

#include "community/ActivityViewCell.h"
#include "core/Common.h"
#include "core/TaggedRequests.h"
#include "home/AppLinkRouter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <algorithm>

namespace {

constexpr int kActivityListTag = 0;

} // namespace

std::shared_ptr<ActivityViewController> ActivityViewController::create()
{
    return std::make_shared<ActivityViewController>();
}

ActivityViewController::ActivityViewController()
    : requests_(std::make_unique<TaggedRequests>())
{
}

ActivityViewController::~ActivityViewController() = default;

// A missing or null description is measured as an empty text, which matches the empty label the
// card shows for it.
double ActivityViewController::descriptionHeight(const fnd::Value& activity)
{
    const fnd::Value* desc = fnd::member(activity, "desc");
    const std::string text = desc && !desc->is_null() ? fnd::stringValue(*desc) : std::string();
    return heightForStringFontSizeAndWidth(text, ActivityViewCell::kDescriptionFontSize,
                                           ActivityViewCell::kDescriptionWidth);
}

// A description 17 high gives 220 + 27 = 247; from 40 on the row stays at 270. The card starts the
// description at 207 and caps it at 40 too, so 23 points stay free below it in either case.
double ActivityViewController::rowHeightFor(const fnd::Value& activity)
{
    return 220 + std::min(descriptionHeight(activity) + 10, 50.0);
}

// The table comes first: the empty-list text takes its frame and the header attaches to it. The
// first load goes last, when the views its reply changes are there.
void ActivityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("活动专区"));
    initTableView();
    // From system version 7 on, the table starts 64 points down, below the bars; before that it
    // starts at 0. The height leaves out 64 points in both cases.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto screen = ui::Screen::main().bounds();
    table()->setFrame({0, top, 320, screen.height() - 64});
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table()->registerCellFactory(ActivityViewCell::kReuseIdentifier,
                                 [](const std::string& identifier) { return ActivityViewCell::create(identifier); });
    initNoDataTips(table()->frame(), "暂无活动~");
    addHeader();
    BdhDtmIShZYWTJbd();
}

void ActivityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void ActivityViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Another screen pushed on top also makes this one disappear; in that case the load and the
    // ticket are kept and the reply still counts.
    if (isMovingFromParentViewController()) {
        requests_->cancelAll();
        window_.reset();
        ticket_.reset();
    }
}

void ActivityViewController::addHeader()
{
    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table());
    // Weak, because the screen keeps the header and the header keeps this handler: a strong
    // pointer would make a cycle and neither would be freed.
    std::weak_ptr<ActivityViewController> weakSelf = std::static_pointer_cast<ActivityViewController>(sharedBase());
    header->onBeginRefreshing = [weakSelf](ui::RefreshView&) {
        if (auto screen = weakSelf.lock())
            screen->refresh();
    };
    setHeader(header);
}

// The old request, window and ticket go before the new load is asked for; with a load still marked
// as out, begin would give no ticket and nothing would be sent.
void ActivityViewController::refresh()
{
    requests_->cancelAll();
    window_.reset();
    ticket_.reset();
    list_.clear();
    table()->reloadData();
    BdhDtmIShZYWTJbd();
}

void ActivityViewController::BdhDtmIShZYWTJbd()
{
    // The range is read before begin, so it is the window this ticket stands for. Without a ticket
    // nothing is sent and ticket_ keeps its value for the load already out.
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    ticket_ = ticket;
    const fnd::Value parameters{{"beginIndex", std::to_string(asked.begin)},
                                {"endIndex", std::to_string(asked.end)},
                                {"type", "0"}};
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kActivityListTag, kMethod,
                    parameters);
}

void ActivityViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // An empty result from settle also differs from the tag, so a request that is no longer waited
    // for ends here, as does a reply with no ticket.
    if (!request || requests_->settle(*request, true) != kActivityListTag || !ticket_)
        return;
    // Taken out of the member before the reply is judged, so that no way out of this method leaves
    // a used ticket behind.
    const auto ticket = *ticket_;
    ticket_.reset();
    const auto judged = judgeReplyData(false, request->responseString(), kMethod);
    if (!judged.succeeded()) {
        window_.fail(ticket);
        endRefreshing();
        return;
    }
    // Entries that are not objects are dropped before the page is counted. A missing
    // "activityList" leaves the page empty, which is taken as the end of the list.
    std::vector<fnd::Value> page;
    if (const fnd::Value* found = fnd::member(judged.data, "activityList"); found && found->is_array())
        for (const auto& activity : *found)
            if (activity.is_object())
                page.push_back(activity);
    if (!window_.finish(ticket, static_cast<int>(page.size())))
        return;
    initLableFooter(page.empty());
    if (page.empty())
        window_.markEnd();
    list_.insert(list_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    table()->reloadData();
    endRefreshing();
    // Judged by the whole list, not by this page: an empty last page after earlier rows shows no
    // such text. When it does show, it is raised so that no sibling view covers it.
    NoDataTips()->setHidden(!list_.empty());
    if (list_.empty())
        view()->bringSubviewToFront(NoDataTips().get());
}

void ActivityViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || requests_->settle(*request, false) != kActivityListTag || !ticket_)
        return;
    const auto ticket = *ticket_;
    ticket_.reset();
    endRefreshing();
    // The message depends on the window accepting the failure for this ticket; the pull controls
    // have been told to stop by then in any case.
    if (window_.fail(ticket))
        Common::alerViewTip(RequestCall::kNetworkErrorText);
}

void ActivityViewController::endRefreshing()
{
    std::weak_ptr<ActivityViewController> weakSelf = std::static_pointer_cast<ActivityViewController>(sharedBase());
    // The controls are looked up when the block runs, not when it is queued, so a footer added or
    // detached in between is judged by its state then. The weak pointer lets the screen go before
    // that.
    fnd::DispatchQueue::main().async([weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        if (screen->header())
            screen->doneWithView(*screen->header());
        if (screen->hasPullUp())
            screen->doneWithView(*screen->footer());
    });
}

bool ActivityViewController::hasPullUp() const
{
    // A detached footer object may still be kept, so having one is not enough; it must also be on
    // a scroll view.
    return footer() && footer()->scrollView() != nullptr;
}

void ActivityViewController::initLableFooter(bool empty)
{
    // Made with the first accepted page and kept from then on; later pages change only its text.
    if (!lableFooter_) {
        lableFooter_ = ui::Label::create({0, 0, table()->frame().width(), kFooterHeight});
        lableFooter_->setTextColor(gfx::Color::lightGray());
        lableFooter_->setTextAlignment(gfx::TextAlignment::Center);
        lableFooter_->setBackgroundColor(gfx::Color::clear());
        table()->setTableFooterView(lableFooter_);
    }
    lableFooter_->setText(std::string(empty ? "无更多活动" : "松开载入更多"));
    // After a refresh of a list that had ended, the first page with rows puts the pull-up footer
    // back; while it is on the table, it is not added again.
    if (empty) {
        if (footer())
            footer()->detach();
    } else if (!hasPullUp()) {
        addFooter();
    }
}

int ActivityViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

double ActivityViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A negative row turns into a huge unsigned number, so the one comparison below catches it as
    // well.
    const auto index = static_cast<std::size_t>(indexPath.row);
    return index < list_.size() ? rowHeightFor(list_[index]) : 0;
}

std::shared_ptr<ui::TableViewCell> ActivityViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                          const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ActivityViewCell>(
        tableView.dequeueReusableCell(ActivityViewCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = ActivityViewCell::create();
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The height is measured again from the same record and by the same method as the row's, so
    // card and row agree.
    if (index < list_.size())
        cell->fill(list_[index], descriptionHeight(list_[index]));
    return cell;
}

void ActivityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= list_.size())
        return;
    // A card whose link is missing or not a string is only deselected.
    const fnd::Value* link = fnd::member(list_[index], "iosLink");
    if (link && link->is_string())
        AppLinkRouter::route(link->get<std::string>(), sharedBase(), AppLinkRouter::Origin::Other);
}
