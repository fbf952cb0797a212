/*
 * Shows a growing list of news items and sends each tap on to the screen it belongs to. Pages are
 * asked for one at a time: the window supplies the range and a ticket, and a reply is appended
 * only if the window still accepts that ticket. One test on the item decides the height, the cell
 * class and the screen a row opens, so these three stay in step. Taps on a logo or name come back
 * from the cell as a view, and the row is found from that view at the moment of the tap.
 */
#include "company/EntDynamicViewController.h"

#include "community/ArticleDetailViewController.h"
#include "company/BookEntViewController.h"
#include "company/CompanyScreens.h"
#include "company/EntDetailViewController.h"
#include "company/EntDynamicViewCell.h"
#include "company/JobDynamicViewCell.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "service/RequestCall.h"

std::shared_ptr<EntDynamicViewController> EntDynamicViewController::create()
{
    return std::make_shared<EntDynamicViewController>();
}

EntDynamicViewController::EntDynamicViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

// Defined here because ServiceCall is only declared in the header, and destroying the unique_ptr
// needs the complete type.
EntDynamicViewController::~EntDynamicViewController() = default;

bool EntDynamicViewController::isArticle(const fnd::Value& item)
{
    return CompanyScreens::integer(item, "messageType") == 1;
}

double EntDynamicViewController::heightForItem(const fnd::Value& item)
{
    return isArticle(item) ? EntDynamicViewCell::heightForItem(item) : JobDynamicViewCell::heightForItem(item);
}

void EntDynamicViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("名企动态"));
    initTableView();
    // From system version 7 the list starts 64 lower and is 64 shorter, so its bottom edge stays
    // put: a view 568 high gives a list of 504.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    const gfx::Rect listFrame{0, top, bounds.width(), bounds.height() - top};
    table()->setFrame(listFrame);
    table()->setBackgroundColor(gfx::Color::white());
    addFooter();
    initRightNavBtm();
    setRightNavBtmTitle("关注");
    initNoDataTips(listFrame, "暂无名企动态信息~");
    // Asked for last, since the reply uses the table and the empty-list tip made above.
    BdhDtmIShZYWTJbd();
}

void EntDynamicViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void EntDynamicViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Also called when another screen is merely pushed on top; then the page on its way must still
    // arrive, so calls are dropped only when this screen leaves its parent. The window is reset
    // along with them, as no reply will come to close the open ticket.
    if (isMovingFromParentViewController()) {
        calls_->cancelAll();
        window_.reset();
    }
}

void EntDynamicViewController::BdhDtmIShZYWTJbd()
{
    // Read before begin(), so the range sent is the one the ticket is issued for. Without a ticket
    // a page is already on its way and nothing is sent.
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    // Signed out, the user id goes as an empty string and the request is still made.
    const fnd::Value parameters{{"userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("")},
                                {"beginIndex", std::to_string(asked.begin)},
                                {"endIndex", std::to_string(asked.end)}};
    calls_->start(
        *this, "page", [parameters] { return RequestCall::send("/column/attentionEntContent", parameters); },
        [ticket = *ticket](EntDynamicViewController& screen, RequestCall::Outcome outcome) {
            if (!outcome.succeeded()) {
                // A refused ticket means the reply is out of date: no message is shown and the
                // list and tip stay untouched.
                if (!screen.window_.fail(ticket))
                    return;
                CompanyScreens::showFailure(outcome);
            } else {
                const auto items = CompanyScreens::list(outcome.data, "attentions");
                // The window is told how many items came before they are appended, so a refused
                // reply cannot add rows twice.
                if (!screen.window_.finish(ticket, static_cast<int>(items.size())))
                    return;
                screen.list_.insert(screen.list_.end(), items.begin(), items.end());
                screen.table()->reloadData();
                screen.table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
            }
            // Reached after a failure too, so a failed first page shows the tip while a failed
            // later page leaves the rows in view.
            screen.NoDataTips()->setHidden(!screen.list_.empty());
            if (screen.list_.empty())
                screen.view()->bringSubviewToFront(screen.NoDataTips().get());
        },
        ServiceCall::Overlay::none());
}

void EntDynamicViewController::rightNavItemClicked() { push(BookEntViewController::create()); }

void EntDynamicViewController::EntBtnClick(ui::View& tapped)
{
    // Climbs from the tapped view to the cell around it, then asks the table for that cell's row.
    // The row is not stored in the cell because cells are reused for other rows.
    std::shared_ptr<ui::View> view = tapped.sharedView();
    while (view && !std::dynamic_pointer_cast<ui::TableViewCell>(view))
        view = view->superview();
    auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(view);
    if (!cell)
        return;
    const auto path = table()->indexPathForCell(*cell);
    // A negative row would turn into a huge unsigned number and fail this same test.
    if (!path || static_cast<std::size_t>(path->row) >= list_.size())
        return;
    const auto& item = list_[static_cast<std::size_t>(path->row)];
    auto company = EntDetailViewController::create();
    company->setEntID(CompanyScreens::text(item, "entId"));
    company->setEntName(CompanyScreens::text(item, "name"));
    push(company);
}

int EntDynamicViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

double EntDynamicViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const auto index = static_cast<std::size_t>(indexPath.row);
    return index < list_.size() ? heightForItem(list_[index]) : 0;
}

std::shared_ptr<ui::TableViewCell> EntDynamicViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The fallback is a temporary, which the const reference keeps alive until the method ends.
    const auto& item = index < list_.size() ? list_[index] : fnd::Value::object();
    // Weak, since the cells that hold this handler belong to the table of this very screen.
    std::weak_ptr<EntDynamicViewController> weakSelf =
        std::static_pointer_cast<EntDynamicViewController>(sharedBase());
    auto openCompany = [weakSelf](ui::View& tapped) {
        if (auto screen = weakSelf.lock())
            screen->EntBtnClick(tapped);
    };
    if (isArticle(item)) {
        auto cell = std::dynamic_pointer_cast<EntDynamicViewCell>(
            tableView.dequeueReusableCell(EntDynamicViewCell::kReuseIdentifier));
        if (!cell) {
            cell = EntDynamicViewCell::create();
            // Set only on a new cell. A reused one keeps its handler, which fits whatever row it
            // now shows because EntBtnClick() looks the row up.
            cell->onCompanyTap = openCompany;
        }
        cell->fill(item);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<JobDynamicViewCell>(
        tableView.dequeueReusableCell(JobDynamicViewCell::kReuseIdentifier));
    if (!cell) {
        cell = JobDynamicViewCell::create();
        cell->onCompanyTap = openCompany;
    }
    cell->fill(item);
    return cell;
}

void EntDynamicViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= list_.size())
        return;
    const auto& item = list_[index];
    if (isArticle(item)) {
        auto article = ArticleDetailViewController::create();
        article->setFlag(1);
        const auto* message = fnd::member(item, "entArticleMsg");
        // Without the article part the screen still opens, with an empty id.
        article->setArticleID(message ? CompanyScreens::text(*message, "articleId") : std::string());
        push(article);
        return;
    }
    auto posting = PartTimeViewController::create();
    posting->setTypeID(1);
    const auto* message = fnd::member(item, "jobMsg");
    posting->setJobID(message ? CompanyScreens::text(*message, "jobId") : std::string());
    push(posting);
}

void EntDynamicViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push, which is when the navigation controller reads it. Without a navigation
    // controller the new screen is simply released.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
