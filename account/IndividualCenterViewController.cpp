#include "account/IndividualCenterViewController.h"

#include "account/UserLoginViewController.h"
#include "core/UserDataManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "resume/MyPageListViewController.h"
#include "store/PageViewLogManager.h"

namespace {
constexpr const char* kCellIdentifier = "IndividualCenterCell";
}

std::shared_ptr<IndividualCenterViewController> IndividualCenterViewController::create()
{
    return std::make_shared<IndividualCenterViewController>();
}

void IndividualCenterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("我"));
    initTableView();
    const auto bounds = view()->bounds();
    // The root of its tab: no back button, the table stops above the tab bar.
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64 - 50});
}

void IndividualCenterViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (UserDataManager::sharedUserDataManager()->getUserId())
        return;
    auto login = UserLoginViewController::create();
    login->setDelegate(sharedBase());
    login->setFlag(1);
    login->setIsTabLogin(1);
    if (auto navigation = navigationController())
        navigation->pushViewController(login, false);
    // Written without synchronizing; the tab frame reads it in memory.
    fnd::UserDefaults::standard().setString("isFirstLogin", "yes");
}

int IndividualCenterViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(kMenuTitles.size());
}

std::shared_ptr<ui::TableViewCell> IndividualCenterViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
    cell->textLabel()->setText(kMenuTitles.at(static_cast<std::size_t>(indexPath.row)));
    cell->textLabel()->setFont(gfx::Font::helvetica(16));
    return cell;
}

void IndividualCenterViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row != 0)
        return;
    PageViewLogManager::sharedPageViewLogManager()->userPVLog("129");
    auto hub = MyPageListViewController::create();
    hub->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(hub, true);
}
