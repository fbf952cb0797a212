/*
 * Lists one kind of content, chosen by `type_`: a company's jobs, one of its article kinds, or a
 * list tied to no company. The type settles the title, the request, the cell and the screen a row
 * opens, so it has to be set before the view loads. Loading, the footer and the pull-down header
 * all lead to the same paged request; a first page replaces the rows and a later one is added to
 * them. Each accepted page also reports the content as read for a signed-in user.
 */
#include "company/EntJobListViewController.h"

#include "community/ArticleDetailViewController.h"
#include "company/CompanyScreens.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "views/JobCommentCell.h"

namespace {

// Holds no value when nobody is signed in, which markRead() relies on.
std::optional<std::string> entJobListUserId() { return UserDataManager::sharedUserDataManager()->getUserId(); }

// Extends the stock comment cell with an eye icon and a view count. They are added once per cell
// and found again by tag when the cell is filled.
std::shared_ptr<JobCommentCell> makeArticleCell()
{
    auto cell = JobCommentCell::create(std::string(EntJobListViewController::kArticleCellIdentifier));
    cell->setFrame({0, 0, 320, EntJobListViewController::kArticleRowHeight});
    cell->contentView()->setFrame(cell->bounds());
    const auto picture = cell->headImageView()->frame();
    const auto content = cell->contentLab()->frame();
    // The extra line sits 6 below the content label. The icon starts 5 right of the picture and is
    // 18 wide, ending at 23, so the count at 25 leaves a gap of 2.
    const double line = content.y() + content.height() + 6;
    auto eye = ui::ImageView::create(gfx::Rect{picture.x() + picture.width() + 5, line, 18, 12});
    eye->setTag(EntJobListViewController::kEyeTag);
    // If the icon file cannot be loaded the eye stays blank and the row still works.
    if (auto image = Common::fileLoadPNGWithName("icon_xs_attention"))
        eye->setImage(*image);
    cell->contentView()->addSubview(eye);
    auto count = ui::Label::create({picture.x() + picture.width() + 25, line, 200, 12});
    count->setTag(EntJobListViewController::kViewCountTag);
    count->setFont(gfx::Font::helvetica(12));
    count->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    count->setBackgroundColor(gfx::Color::clear());
    cell->contentView()->addSubview(count);
    return cell;
}

} // namespace

std::shared_ptr<EntJobListViewController> EntJobListViewController::create()
{
    return std::make_shared<EntJobListViewController>();
}

EntJobListViewController::EntJobListViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

EntJobListViewController::~EntJobListViewController() = default;

// Any type outside 0 to 3, 9 among them, gets the default title.
std::string EntJobListViewController::titleForType(int type)
{
    switch (type) {
    case 0:
        return "企业风采";
    case 1:
        return "招聘职位";
    case 2:
        return "企业攻略";
    case 3:
        return "企业图集";
    default:
        return "每日精彩";
    }
}

// Builds the path and parameters without touching the screen. Numbers travel as text, so a window
// from 1 to 10 goes out as "1" and "10".
EntJobListViewController::ListRequest EntJobListViewController::requestFor(int type, const std::string& entID,
                                                                           int beginIndex, int endIndex)
{
    const auto begin = std::to_string(beginIndex);
    const auto end = std::to_string(endIndex);
    switch (type) {
    case 1:
        return {"/ent/hotJobList", {{"entId", entID}, {"beginIndex", begin}, {"endIndex", end}}};
    case 9:
        // The one request that carries no company id.
        return {"/ent/mapList", {{"beginIndex", begin}, {"endIndex", end}, {"type", "9"}}};
    case 0:
    case 2:
    case 3:
        return {"/ent/articleList",
                {{"entId", entID}, {"beginIndex", begin}, {"endIndex", end}, {"type", std::to_string(type == 0 ? 1 : type)}}};
    default:
        // An unknown type is asked for like type 3, though its title is the default one.
        return {"/ent/articleList", {{"entId", entID}, {"beginIndex", begin}, {"endIndex", end}, {"type", "3"}}};
    }
}

void EntJobListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(titleForType(type_));
    initTableView();
    initNoDataTips(view()->bounds(), "暂无数据~");
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({0, top, bounds.width(), bounds.height() - top});
    table()->setBackgroundColor(gfx::Color::white());
    addFooter();

    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table());
    // Weak, because the screen keeps the header and the header keeps this handler; a strong
    // pointer would close the circle and neither would be freed.
    std::weak_ptr<EntJobListViewController> weakSelf =
        std::static_pointer_cast<EntJobListViewController>(sharedBase());
    header->onBeginRefreshing = [weakSelf](ui::RefreshView& refreshView) {
        if (auto screen = weakSelf.lock())
            screen->refresh();
        // The strip goes at the next turn; the reply comes when it comes.
        std::weak_ptr<ui::View> weakView = refreshView.sharedView();
        fnd::DispatchQueue::main().async([weakView] {
            if (auto view = std::dynamic_pointer_cast<ui::RefreshView>(weakView.lock()))
                view->endRefreshing();
        });
    };
    setHeader(header);

    initProgress();
    // Comes last, as the reply needs the table, the tip and the progress view to exist.
    BdhDtmIShZYWTJbd();
}

void EntJobListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void EntJobListViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Opening a row also makes this view disappear, and a page on its way should survive that.
    // Only leaving the parent cancels the calls and resets the window, whose open ticket would
    // otherwise wait for a reply that never comes.
    if (isMovingFromParentViewController()) {
        calls_->cancelAll();
        window_.reset();
    }
}

void EntJobListViewController::refresh()
{
    // A refresh already on its way is enough; a pending later page gives way to it.
    if (window_.loading() && window_.next().first)
        return;
    // Resetting withdraws the ticket of a pending later page, so its reply is refused. The rows
    // stay on screen until the new first page arrives, and a failed refresh therefore loses
    // nothing.
    window_.reset();
    BdhDtmIShZYWTJbd();
}

void EntJobListViewController::BdhDtmIShZYWTJbd()
{
    // Taken before begin() so that the range belongs to the ticket. No ticket means a page is
    // already being fetched.
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    auto request = requestFor(type_, entID_, asked.begin, asked.end);
    // The sending part owns a copy of the request and so does not depend on the screen's fields,
    // which may change meanwhile.
    calls_->start(
        *this, "page", [request] { return RequestCall::send(request.path, request.parameters); },
        [ticket = *ticket](EntJobListViewController& screen, RequestCall::Outcome outcome) {
            if (!outcome.succeeded()) {
                // Only a failure of the current ticket is reported; one from a page replaced by a
                // refresh stays silent. Rows and tip are left as they were.
                if (screen.window_.fail(ticket))
                    CompanyScreens::showFailure(outcome);
                return;
            }
            const auto rows = CompanyScreens::list(outcome.data, screen.listsJobs() ? "jobs" : "entArticles");
            const auto window = screen.window_.finish(ticket, static_cast<int>(rows.size()));
            if (!window)
                return;
            // Cleared only now, with the new rows in hand. With 30 rows on show, a refresh that
            // brings 8 leaves 8, while a later page of 8 makes 38.
            if (window->first)
                screen.list_.clear();
            screen.list_.insert(screen.list_.end(), rows.begin(), rows.end());
            screen.table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
            screen.table()->reloadData();
            screen.NoDataTips()->setHidden(!screen.list_.empty());
            if (screen.list_.empty())
                screen.view()->bringSubviewToFront(screen.NoDataTips().get());
            // Runs for every accepted page, later and empty ones included, but not after a
            // failure.
            screen.markRead();
        });
}

void EntJobListViewController::markRead()
{
    const auto user = entJobListUserId();
    if (!user || type_ == 9)
        return;
    const auto entId = entID_;
    // Types 0 to 3 become "1" to "4". This is not the numbering of the article request: type 2 is
    // listed with "2" but marked as read with "3".
    const auto subType = std::to_string(type_ + 1);
    calls_->start(
        *this, "read", [entId, user = *user, subType] { JobRequest::setMsgReadedUserIDTypeSubType(entId, user, "4", subType); },
        [](EntJobListViewController&) {});
}

int EntJobListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

double EntJobListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // One height for all rows, as a screen shows a single kind. No item is read, so a row out of
    // range is harmless here.
    return listsJobs() ? kJobRowHeight : kArticleRowHeight;
}

std::shared_ptr<ui::TableViewCell> EntJobListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (listsJobs()) {
        auto cell = std::dynamic_pointer_cast<EntJobViewCell>(tableView.dequeueReusableCell(kJobCellIdentifier));
        if (!cell)
            cell = EntJobViewCell::create(std::string(kJobCellIdentifier));
        if (index < list_.size())
            cell->fillCompanyJob(list_[index]);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(tableView.dequeueReusableCell(kArticleCellIdentifier));
    if (!cell)
        cell = makeArticleCell();
    // A row past the end of the list gets a cell that is not filled for it.
    if (index >= list_.size())
        return cell;
    const auto& item = list_[index];
    auto title = cell->commentLab()->frame();
    cell->commentLab()->setFrame({title.x(), title.y(), 260, title.height()});
    cell->commentLab()->setText(CompanyScreens::text(item, "title"));
    cell->contentLab()->setText(CompanyScreens::text(item, "content"));
    if (auto count = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kViewCountTag)))
        count->setText(CompanyScreens::text(item, "viewCnt"));
    if (auto picture = cell->headImageView()) {
        // A reused cell may still be loading the picture of its former row. Cancelling and
        // clearing first keeps that picture from appearing here, also when this item has no
        // address.
        ui::ImageLoader::cancelImageLoad(*picture);
        picture->setImage(std::nullopt);
        const auto address = CompanyScreens::pictureAddress(item, "picUrl");
        if (!address.empty())
            ui::ImageLoader::setImageWithURL(picture, address);
    }
    return cell;
}

void EntJobListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    auto navigation = navigationController();
    // Checked before anything is changed, so the view count does not rise when no screen can be
    // opened.
    if (index >= list_.size() || !navigation)
        return;
    // A reference into the list, not a copy, so that the new count below is stored in the row's
    // own item.
    auto& item = list_[index];
    if (listsJobs()) {
        auto posting = PartTimeViewController::create();
        posting->setTypeID(static_cast<int>(CompanyScreens::integer(item, "jobType")));
        posting->setJobID(CompanyScreens::text(item, "jobId"));
        posting->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(posting, true);
        return;
    }
    // Counts this visit locally without asking the server: 41 becomes the text "42". Writing by
    // key needs an object, hence the test; other items are left alone.
    if (item.is_object())
        item["viewCnt"] = std::to_string(CompanyScreens::integer(item, "viewCnt") + 1);
    // Redraws the rows so the raised count is already there when the student comes back. The list
    // itself keeps its size, so `item` remains valid for the lines below.
    tableView.reloadData();
    auto article = ArticleDetailViewController::create();
    article->setFlag(1);
    article->setArticleID(CompanyScreens::text(item, "articleId"));
    article->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(article, true);
}
