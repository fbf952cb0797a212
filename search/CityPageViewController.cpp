/*
 * Filters the packaged city list down to its pickable first-level entries, lists them in the
 * inherited table and lays a hidden SubCityView over the whole view for the second level. A tap
 * either fills and shows that overlay or ends in answer(), and a pick inside the overlay comes
 * back through returnSubCtiy() to the same answer(). The flag isTwoLevel_ and the overlay's
 * visibility change together in showSecondLevel(), so the back button can tell which level is on
 * show. viewDidLoad() has to run before any of this, since it creates the overlay and fills the
 * list.
 */
#include "search/CityPageViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "search/CityRowCell.h"

namespace {

constexpr const char* kCityCellIdentifier = "CityCell";
constexpr const char* kCityPageWholeCountryCode = "9000000000";

// A missing or null "cityCode" reads as an empty string, which equals none of the codes compared
// here; such an entry stays in the list and is not taken for a whole pick.
std::string codeOf(const fnd::Value& entry)
{
    const auto* code = fnd::member(entry, "cityCode");
    return code && !code->is_null() ? fnd::stringValue(*code) : std::string();
}

} // namespace

std::shared_ptr<CityPageViewController> CityPageViewController::create()
{
    return std::make_shared<CityPageViewController>();
}

bool CityPageViewController::isWholePick(const fnd::Value& entry)
{
    const std::string code = codeOf(entry);
    return code == "2000000000" || code == "2100000000" || code == "2900000000" || code == "4300000000";
}

void CityPageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("选择城市"));
    view()->setBackgroundColor(gfx::Color::white());
    cityList_ = fnd::Value::array();
    const fnd::Value& cities = Common::getCityList();
    // Anything but an array leaves the page empty. An entry without "level" is dropped just like
    // one of another level.
    if (cities.is_array())
        for (const auto& entry : cities) {
            const auto* level = fnd::member(entry, "level");
            if (level && fnd::intValue(*level) == 1 && codeOf(entry) != kCityPageWholeCountryCode)
                cityList_.push_back(entry);
        }
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, 64, bounds.width(), bounds.height() - 64 });
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table()->reloadData();

    subCityView_ = SubCityView::initWithFrame({ 0, 0, bounds.width(), bounds.height() }, 64);
    // Two casts, because the delegate interface is a separate base: first down to this class, then
    // up to selectSubCityDelegate.
    subCityView_->setDetegate(std::static_pointer_cast<selectSubCityDelegate>(
        std::static_pointer_cast<CityPageViewController>(sharedBase())));
    subCityView_->setHidden(true);
    view()->addSubview(subCityView_);
}

void CityPageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void CityPageViewController::showSecondLevel(bool shown)
{
    isTwoLevel_ = shown;
    subCityView_->setHidden(!shown);
}

void CityPageViewController::PopViewController()
{
    if (isTwoLevel_) {
        showSecondLevel(false);
        return;
    }
    BaseViewController::PopViewController();
}

void CityPageViewController::answer(const fnd::Value& entry, bool keep)
{
    // The strong pointer keeps the delegate alive until the screen below has been asked for.
    auto delegate = touchdelegate();
    if (!delegate)
        return;
    delegate->setSelectCityWithNar(entry);
    if (keep)
        UserDataManager::sharedUserDataManager()->setSelectCityData(entry);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

int CityPageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(cityList_.size());
}

std::shared_ptr<ui::TableViewCell> CityPageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return cityRow(tableView, kCityCellIdentifier, cityList_.at(static_cast<std::size_t>(indexPath.row)), true);
}

void CityPageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= cityList_.size())
        return;
    // A copy, so what is handed on below does not depend on cityList_ staying unchanged.
    const fnd::Value entry = cityList_.at(row);
    isSelectLevel_ = !isWholePick(entry);
    const auto* cities = fnd::member(entry, "cityList");
    // The code "2000000000" makes isSelectLevel_ false, so that entry is answered at once although
    // it may carry a "cityList"; an entry without such an array is answered at once too.
    if (cities && cities->is_array() && isSelectLevel_) {
        const auto* name = fnd::member(entry, "cityName");
        setTitle(name && !name->is_null() ? fnd::stringValue(*name) : std::string());
        subCityView_->setSubCityList(*cities);
        subCityView_->tableView()->reloadData();
        showSecondLevel(true);
        return;
    }
    showSecondLevel(false);
    // A first-level pick is kept as the selected city only for openers that keep the user's
    // city, as a second-level pick is.
    answer(entry, isUserCity_);
}

void CityPageViewController::returnSubCtiy(const fnd::Value& city)
{
    // Back to the first level before answering: without a delegate answer() returns at once, and
    // the page is then left on its first list.
    showSecondLevel(false);
    answer(city, isUserCity_);
}
