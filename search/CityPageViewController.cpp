#include "search/CityPageViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {
constexpr const char* kCellIdentifier = "CityCell";
}

std::shared_ptr<CityPageViewController> CityPageViewController::create()
{
    return std::make_shared<CityPageViewController>();
}

void CityPageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("选择城市"));
    cityList_ = Common::getCityList();
    if (!cityList_.is_array())
        cityList_ = fnd::Value::array();
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    table()->setBackgroundColor(gfx::Color::white());
}

int CityPageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(cityList_.size());
}

std::shared_ptr<ui::TableViewCell> CityPageViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
    cell->textLabel()->setText(fnd::stringValue(cityList_.at(static_cast<std::size_t>(indexPath.row))["cityName"]));
    cell->textLabel()->setFont(gfx::Font::systemFont(16));
    return cell;
}

void CityPageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto delegate = touchdelegate();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!delegate || row >= cityList_.size())
        return;
    const fnd::Value city = cityList_.at(row);
    delegate->setSelectCityWithNar(city);
    UserDataManager::sharedUserDataManager()->setSelectCityData(city);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void CityPageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
