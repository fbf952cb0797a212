/*
 * Fetches view records from the service, shows them in a table and deletes them one at a time.
 * viewDidLoad starts the list request; its success and its failure both end in listEnded, which
 * judges the reply and hands the data to showList. The table's rows come from list_ alone, so a
 * change to it is followed by a reload and by showing or hiding the no-data text. A swipe goes
 * through deleteRecord, whose callback drops the row only after a successful reply. listRequest_
 * and deleteSerial_ tell which answers are still wanted, and closing the screen turns away those
 * under way.
 */
#include "account/WhoSeeMeVC.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/JobCommentCell.h"

#include <algorithm>

namespace {

constexpr const char* kListMethod = "/who/watchResume";
constexpr const char* kDeleteMethod = "/resume/delete";
constexpr int kListTag = 0;
constexpr int kLineTag = 690;

// A record without the key gives an empty string, so a sparse record still makes a row, with blank
// texts and no logo.
std::string whoSeeMeVCField(const fnd::Value& record, std::string_view key)
{
    const auto* value = fnd::member(record, key);
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<WhoSeeMeVC> WhoSeeMeVC::create()
{
    return std::make_shared<WhoSeeMeVC>();
}

void WhoSeeMeVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("谁看过我"));
    BdhDtmIShZYWTJbd();
    initTableView();
    // The no-data text takes the frame that initTableView gave the table, not the one set just
    // below, so moving this call can move the text.
    initNoDataTips(table()->frame(), kNoDataText);
    const double height = ui::Screen::main().bounds().height();
    // The table starts 64 points down and takes the rest of the height: on a screen 568 high it
    // gets 504.
    table()->setFrame({0, 64, 320, height - 64});
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initProgress();
    startLoadingAnimation();
}

void WhoSeeMeVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void WhoSeeMeVC::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (table())
        table()->setEditing(false, false);
    // Being covered by another screen is not being closed: the requests then run on and their
    // answers still update the list.
    if (!isMovingFromParentViewController())
        return;
    // Nothing reaches a list that has been closed.
    if (listRequest_) {
        listRequest_->cancel();
        // Once this is empty, an answer that still arrives no longer equals it and is dropped by
        // listEnded.
        listRequest_.reset();
    }
    if (deleteRequest_) {
        // The serial moves on before the cancel, so a callback that the cancel sets off finds
        // itself outdated and shows no alert. The request is moved out first, which leaves the
        // member empty while cancel runs.
        ++deleteSerial_;
        auto pending = std::move(deleteRequest_);
        pending->cancel();
    }
}

void WhoSeeMeVC::BdhDtmIShZYWTJbd()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    const auto parameter = Common::desEncryptionParma({{"userId", userId}});
    // A repeated call replaces the request under way, so at most one list answer counts.
    if (listRequest_)
        listRequest_->cancel();
    listRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kListTag, kListMethod);
    // The body is kept because listEnded needs its measure, together with the reply's size, to
    // report the traffic.
    listBody_ = RequestEnvelope::body(kListMethod, parameter);
    listRequest_->startAsynchronous();
}

void WhoSeeMeVC::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    listEnded(request);
}

void WhoSeeMeVC::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    listEnded(request);
}

void WhoSeeMeVC::listEnded(const std::shared_ptr<net::HttpRequest>& request)
{
    // An answer to a replaced or cancelled request must not end the animation or overwrite the
    // rows that belong to the newer one.
    if (request != listRequest_)
        return;
    listRequest_.reset();
    endLoadingAnimation();
    if (request->error()) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(listBody_), request->responseData().size());
    auto reply = judgeReply(false, request->responseString(), kListMethod);
    if (reply.outcome == JudgedReply::Outcome::Failed) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // A reply that neither failed nor succeeded only ends the animation; the rows stay as they
    // were.
    if (reply.succeeded())
        showList(reply.data);
}

void WhoSeeMeVC::showList(const fnd::Value& data)
{
    list_.clear();
    // A missing "resumeVisiteds", or one that is not an array, counts as an empty list: the old
    // rows are already cleared and the no-data text shows.
    if (const auto* visits = fnd::member(data, "resumeVisiteds"); visits && visits->is_array())
        list_.assign(visits->begin(), visits->end());
    table()->reloadData();
    NoDataTips()->setHidden(!list_.empty());
}

int WhoSeeMeVC::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

double WhoSeeMeVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> WhoSeeMeVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(tableView.dequeueReusableCell(kCellIdentifier));
    // The separator is added only to a new cell; a reused one already carries it, and adding it
    // again would pile up lines. It sits at 69 in a row 70 high, so its 0.5 points stay inside the
    // row.
    if (!cell) {
        cell = JobCommentCell::create(std::string(kCellIdentifier));
        auto line = ui::View::create({0, kRowHeight - 1, ui::Screen::main().bounds().width(), 0.5});
        line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
        line->setTag(kLineTag);
        cell->addSubview(line);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& record = list_.at(static_cast<std::size_t>(indexPath.row));
    auto title = cell->commentLab();
    auto frame = title->frame();
    title->setFrame({frame.x(), frame.y(), 260, frame.height()});
    title->setText(whoSeeMeVCField(record, "entName"));
    if (auto logo = cell->headImageView()) {
        // A reused row never shows the logo of the company it showed before.
        logo->setImage(std::nullopt);
        const auto address = whoSeeMeVCField(record, "entheadImages");
        // With no address no new load replaces the earlier one, so a load still running for this
        // image view has to be cancelled or it could fill in another company's logo.
        if (address.empty())
            ui::ImageLoader::cancelImageLoad(*logo);
        else
            ui::ImageLoader::setImageWithURL(logo, address);
    }
    cell->contentLab()->setText("查看时间：" + whoSeeMeVCField(record, "createTime"));
    return cell;
}

bool WhoSeeMeVC::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return true;
}

std::string WhoSeeMeVC::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&)
{
    return "删除";
}

void WhoSeeMeVC::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                              const ui::IndexPath& indexPath)
{
    // One delete at a time: a second swipe is ignored until deleteEnded has cleared
    // deleteRequest_.
    if (style != ui::TableViewCellEditingStyle::Delete || deleteRequest_)
        return;
    // A negative row becomes a huge unsigned number here, so the size check below turns it away as
    // well.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < list_.size())
        deleteRecord(list_[row]);
}

void WhoSeeMeVC::deleteRecord(const fnd::Value& record)
{
    startLoadingAnimation();
    // Each delete carries its own number, and live() gives the screen only while that number is
    // current. For example, a delete started as 1 finds 2 after the screen was closed and does
    // nothing. The weak pointer lets the screen go while the request is still out.
    const auto serial = ++deleteSerial_;
    std::weak_ptr<WhoSeeMeVC> weakSelf = std::static_pointer_cast<WhoSeeMeVC>(sharedBase());
    auto live = [weakSelf, serial]() -> std::shared_ptr<WhoSeeMeVC> {
        auto screen = weakSelf.lock();
        return screen && screen->deleteSerial_ == serial ? screen : nullptr;
    };
    // The id is copied because the record is a reference into list_, which may be refilled or
    // freed before the reply comes.
    const std::string id = whoSeeMeVCField(record, "id");
    deleteRequest_ = Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod({{"id", id}}, kDeleteMethod),
        [live, id](const fnd::Value& reply) {
            auto screen = live();
            if (!screen)
                return;
            // This comes before the reply is judged, so the animation ends and the next swipe is
            // accepted whatever the outcome.
            screen->deleteEnded();
            const auto judged = judgeReply(false, fnd::jsonText(reply), kDeleteMethod);
            if (judged.succeeded()) {
                auto& rows = screen->list_;
                // The row is looked up again by id, since its index may have changed while the
                // request ran. If the record is gone already, nothing is erased.
                auto gone = std::find_if(rows.begin(), rows.end(), [&](const fnd::Value& row) { return whoSeeMeVCField(row, "id") == id; });
                if (gone != rows.end())
                    rows.erase(gone);
                screen->table()->reloadData();
                screen->NoDataTips()->setHidden(!rows.empty());
            } else if (judged.outcome == JudgedReply::Outcome::ServiceError) {
                // The service's own description is shown when it refused the delete; any other
                // failure gets the general network text. The row stays in both cases.
                ui::AlertView::create("", judged.description, {}, std::string("确定"), {})->show();
            } else {
                Common::alerViewTip(RequestCall::kNetworkErrorText);
            }
        },
        [live](const net::Error&) {
            auto screen = live();
            if (!screen)
                return;
            screen->deleteEnded();
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        });
}

void WhoSeeMeVC::deleteEnded()
{
    deleteRequest_.reset();
    endLoadingAnimation();
}
