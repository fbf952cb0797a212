/*
 * Shows a list of cities in a table and hands the tapped entry to a weakly held receiver.
 * initWithFrame constructs the view and then its table, which takes the view as data source and
 * delegate. Setting a list only stores it; rows change when the table is reloaded.
 */
#include "search/SubCityView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "search/CityRowCell.h"

std::shared_ptr<SubCityView> SubCityView::initWithFrame(const gfx::Rect& frame, double listTop)
{
    auto view = std::make_shared<SubCityView>(frame);
    // Runs after construction because makeTable asks the view for its shared pointer.
    view->makeTable(listTop);
    return view;
}

SubCityView::SubCityView(const gfx::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(gfx::Color::white());
}

void SubCityView::makeTable(double listTop)
{
    // The table fills the rest of the frame: a height of 480 with listTop 64 leaves 416.
    tableView_ = ui::TableView::create({ 0, listTop, frame().size.width, frame().size.height - listTop },
                                       ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<SubCityView>(sharedView());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addSubview(tableView_);
}

void SubCityView::setSubCityList(fnd::Value cities)
{
    // The list stays an array, so its size can serve directly as the row count.
    subCityList_ = cities.is_array() ? std::move(cities) : fnd::Value::array();
}

int SubCityView::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(subCityList_.size());
}

std::shared_ptr<ui::TableViewCell> SubCityView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath)
{
    return cityRow(tableView, kCellIdentifier, subCityList_.at(static_cast<std::size_t>(indexPath.row)), false);
}

void SubCityView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= subCityList_.size())
        return;
    // Locking keeps the receiver alive during the call; once it is gone, a tap only deselects the
    // row.
    if (auto receiver = detegate())
        receiver->returnSubCtiy(subCityList_[static_cast<std::size_t>(indexPath.row)]);
}
