#include "company/EntDetailViewController.h"

#include "company/EntJobListViewController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {
constexpr const char* kCellIdentifier = "entCell";
}

std::shared_ptr<EntDetailViewController> EntDetailViewController::create()
{
    return std::make_shared<EntDetailViewController>();
}

void EntDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("企业详情"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    view()->setBackgroundColor(gfx::Color::white());
}

int EntDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(kSectionTitles.size());
}

std::shared_ptr<ui::TableViewCell> EntDetailViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
    cell->textLabel()->setText(kSectionTitles.at(static_cast<std::size_t>(indexPath.row)));
    cell->textLabel()->setFont(gfx::Font::helvetica(16));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

double EntDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 60;
}

void EntDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto list = EntJobListViewController::create();
    list->setType(indexPath.row);
    list->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(list, true);
}

void EntDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
