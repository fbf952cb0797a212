/*
 * Shows a list fetched from the service and lets each row be unfollowed in place. Every appearance
 * goes through reload(), which empties the table and sends the list request; the reply refills
 * list_, and the table's callbacks read their rows from it. A follow tap finds its row from the
 * button's position in the view tree, sends the change and reloads whatever the result. Both
 * requests run through calls_, which is cancelled when the screen leaves its parent.
 */
#include "company/MyBookListViewController.h"

#include "account/UserLoginViewController.h"
#include "company/BookEntViewController.h"
#include "company/BookViewCell.h"
#include "company/CompanyScreens.h"
#include "company/EntDetailViewController.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"

namespace {

// Read afresh at each use, so a sign-in made while this screen exists is seen by the next request
// or tap.
std::optional<std::string> myBookListUserId() { return UserDataManager::sharedUserDataManager()->getUserId(); }

} // namespace

std::shared_ptr<MyBookListViewController> MyBookListViewController::create()
{
    return std::make_shared<MyBookListViewController>();
}

MyBookListViewController::MyBookListViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

// Defined here because the header only forward-declares ServiceCall, and unique_ptr needs the
// complete type to delete it.
MyBookListViewController::~MyBookListViewController() = default;

void MyBookListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("关注企业"));
    initRightNavBtm();
    setRightNavBtmTitle("关注");
    // The table has to exist before the lines below style it, place it and take its frame for the
    // empty-list tip.
    initTableView();
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initNoDataTips(table()->frame(), "暂无关注记录~");
    // From system version 7 the table starts 64 down and is shortened by as much, so its bottom
    // stays at the view's edge: a view 568 high gives a table of 504.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({0, top, 320, bounds.height() - top});
    table()->setBackgroundColor(gfx::Color::white());
    initProgress();
}

void MyBookListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void MyBookListViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    reload();
}

void MyBookListViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Pushing a company or the sign-in screen on top also makes this one disappear, but does not
    // remove it from its parent; its requests then go on.
    if (isMovingFromParentViewController())
        calls_->cancelAll();
}

void MyBookListViewController::reload()
{
    // No row stays to be tapped while the list is on its way.
    list_.clear();
    table()->reloadData();
    BdhDtmIShZYWTJbd();
}

void MyBookListViewController::BdhDtmIShZYWTJbd()
{
    // Signed out, the request is still sent, with an empty user id.
    const fnd::Value parameters{{"userId", myBookListUserId().value_or("")}};
    calls_->start(
        *this, "subscriptions", [parameters] { return RequestCall::send("/ent/mySubList", parameters); },
        [](MyBookListViewController& screen, RequestCall::Outcome outcome) {
            // A failed reply leaves the rows and the tip as they were; after reload() that means
            // an empty table.
            if (CompanyScreens::showFailure(outcome) || !outcome.succeeded())
                return;
            screen.list_.clear();
            for (const auto& record : CompanyScreens::list(outcome.data, "subs")) {
                // The reply can mix kinds of subscription; the others are dropped here, so a reply
                // holding only those shows the empty-list tip.
                if (CompanyScreens::integer(record, "type") == 4)
                    screen.list_.push_back(record);
            }
            screen.NoDataTips()->setHidden(!screen.list_.empty());
            if (screen.list_.empty())
                screen.view()->bringSubviewToFront(screen.NoDataTips().get());
            screen.table()->reloadData();
        });
}

void MyBookListViewController::rightNavItemClicked() { push(BookEntViewController::create()); }

// Asks the service to unfollow or follow the company of the tapped row. Does nothing when the
// button is in no row of the table or the row is past the end of list_, as after reload() has
// emptied it. Without a signed-in user it opens the sign-in screen and sends nothing.
void MyBookListViewController::BookBtnClick(ui::Button& button)
{
    // Climbs from the button to the first enclosing cell, however deep the button lies in it;
    // without one the walk ends at null.
    std::shared_ptr<ui::View> walk = button.sharedView();
    while (walk && !std::dynamic_pointer_cast<ui::TableViewCell>(walk))
        walk = walk->superview();
    auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(walk);
    const auto path = cell ? table()->indexPathForCell(*cell) : std::nullopt;
    if (!path || static_cast<std::size_t>(path->row) >= list_.size())
        return;
    const auto user = myBookListUserId();
    if (!user) {
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        push(signIn);
        return;
    }
    // Copied out now, because list_ may be emptied or replaced before the reply comes.
    const auto entId = CompanyScreens::text(list_[static_cast<std::size_t>(path->row)], "entId");
    // Selected stands for "not followed". Rows are filled unselected, so a first tap gives false
    // and sends the cancel request; success, result 1, then selects the button.
    const bool followNow = button.isSelected();
    // Blocks a second tap on this button until the reply enables it again.
    button.setEnabled(false);
    // Weak, since the button may be gone by the time of the reply; the tip and the reload happen
    // regardless.
    std::weak_ptr<ui::Button> weakButton = std::static_pointer_cast<ui::Button>(button.sharedView());
    calls_->start(
        *this, "follow",
        [entId, user = *user, followNow] {
            return followNow ? JobRequest::BookEntUserID(entId, user) : JobRequest::BookEntCancelUserID(entId, user);
        },
        [followNow, weakButton](MyBookListViewController& screen, long long result) {
            if (auto button = weakButton.lock()) {
                button->setEnabled(true);
                if (result == 1)
                    button->setSelected(!followNow);
            }
            if (result == 1)
                Common::alerViewTip(followNow ? "订阅成功！" : "取消订阅成功！");
            else
                Common::alerViewTip(followNow ? "订阅失败！" : "取消订阅失败！");
            screen.reload();
        });
}

int MyBookListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

double MyBookListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return BookViewCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> MyBookListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BookViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = BookViewCell::create(std::string(kCellIdentifier));
        // The table keeps the cell and the cell keeps this handler, so a strong pointer to the
        // screen would form a cycle. A dequeued cell still has its handler, hence it is set only
        // on creation.
        std::weak_ptr<MyBookListViewController> weakSelf =
            std::static_pointer_cast<MyBookListViewController>(sharedBase());
        cell->onFollowTap = [weakSelf](ui::Button& button) {
            if (auto screen = weakSelf.lock())
                screen->BookBtnClick(button);
        };
    }
    // Clears what the reused cell kept from its former row: a running image load, the picture, and
    // a button left selected or disabled by a tap.
    ui::ImageLoader::cancelImageLoad(*cell->headImageView());
    cell->headImageView()->setImage(std::nullopt);
    cell->BookBtn()->setSelected(false);
    cell->BookBtn()->setEnabled(true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside list_ gets a blank cell instead of a read past the end; a negative row turns
    // into a huge unsigned value and is caught too.
    if (row >= list_.size()) {
        cell->nameLab()->setText("");
        return cell;
    }
    const auto& record = list_[row];
    cell->nameLab()->setText(CompanyScreens::text(record, "subName"));
    const auto address = CompanyScreens::pictureAddress(record, "imgUrl");
    if (!address.empty())
        ui::ImageLoader::setImageWithURL(cell->headImageView(), address);
    return cell;
}

void MyBookListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= list_.size())
        return;
    auto company = EntDetailViewController::create();
    company->setEntID(CompanyScreens::text(list_[row], "entId"));
    push(company);
}

void MyBookListViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push, as the navigation controller reads it when the screen goes on.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
