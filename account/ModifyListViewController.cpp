/*
 * Shows a grouped table with a single fixed row that leads to the password change screen. The
 * screen is the table's data source and delegate, so the table calls back into the methods below
 * for its counts, its cell and the tap.
 */
#include "account/ModifyListViewController.h"

#include "account/ModifyListCell.h"
#include "account/ModifyPasswordController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

std::shared_ptr<ModifyListViewController> ModifyListViewController::create()
{
    return std::make_shared<ModifyListViewController>();
}

void ModifyListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    setTitle(std::string("安全隐私"));
    const gfx::Rect screen = ui::Screen::main().bounds();
    // From system version 7 on, a screen's content runs beneath the status and navigation bars, so
    // the list starts 64 points down; on earlier versions it starts at 0.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    auto list = ui::TableView::create({0, top, screen.width(), screen.height()}, ui::TableViewStyle::Grouped);
    list->setBackgroundColor(gfx::Color::clear());
    list->setSeparatorColor(gfx::Color::fromRgb255(229, 229, 229));
    // sharedBase() needs a screen already owned by a shared pointer, which create() provides.
    auto self = sharedBase();
    list->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    list->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(list);
    setTable(list);
}

void ModifyListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int ModifyListViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 1;
}

int ModifyListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> ModifyListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                           const ui::IndexPath&)
{
    // A reused cell is returned as it is, because its content does not depend on the row.
    if (auto cell = tableView.dequeueReusableCell(ModifyListCell::kIdentifier))
        return cell;
    return ModifyListCell::create();
}

void ModifyListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto change = ModifyPasswordController::create();
    // Set before the push so that the bottom bar is gone when the password screen slides in.
    change->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(change, true);
}
