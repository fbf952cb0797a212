/*
 * Shows a list of options with a tick and closes once a choice has been handed over. A subclass
 * supplies the rows through the constructor, builds the table with addTable() and moves the tick
 * with markRow(). A tap comes back to it through handChoice(), whose answer decides whether the
 * screen is popped. The tick is kept in the rows themselves, and the cells read it each time they
 * are filled.
 */
#include "views/TickListViewController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"

#include <algorithm>

TickListViewController::TickListViewController(fnd::Value rows)
    : rows_(std::move(rows))
{
}

void TickListViewController::markRow(long long row)
{
    // Each row is rewritten, which also clears an earlier tick: with three rows, markRow(1) leaves
    // 0, 1, 0 and markRow(-1) leaves 0, 0, 0.
    for (std::size_t index = 0; index < rows_.size(); ++index)
        rows_[index]["isSelect"] = static_cast<long long>(index) == row ? 1 : 0;
    // Before addTable() there is no table; the mark then waits in the rows until cells are filled.
    if (tableView_)
        tableView_->reloadData();
}

void TickListViewController::addTable(const gfx::Rect& frame, ui::Autoresizing autoresizing)
{
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    tableView_ = ui::TableView::create(frame, ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(autoresizing);
    tableView_->setContentSize({ 320, 420 });
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table is handed shared pointers to this controller, so addTable() must run when a shared
    // pointer already owns it, not from a constructor.
    auto self = std::static_pointer_cast<TickListViewController>(sharedController());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);
}

void TickListViewController::PopViewController()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void TickListViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int TickListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(rows_.size());
}

std::shared_ptr<ui::TableViewCell> TickListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kTickTag,
              .font = gfx::Font::helveticaBold(15), .markerFrame = { 296, 14, 13, 13.5 }, .markerImage = "ico_slc",
              .highlightedMarkerImage = "ico_slc", .markerHidden = true });
    }
    const fnd::Value& row = rows_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        text->setText(fnd::stringValue(row["title"]));
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 10, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    // Set either way on each fill, since a reused cell may arrive with the tick showing from
    // another row.
    if (auto tick = cell->viewWithTag(kTickTag))
        tick->setHidden(fnd::intValue(row["isSelect"]) != 1);
    return cell;
}

void TickListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows_.size())
        return;
    // Held across the pop, which may release the screen.
    auto keepAlive = sharedController();
    // The option is handed over before the pop, and only a true answer closes the screen. The tap
    // itself moves no tick; that takes a call to markRow().
    if (handChoice(indexPath.row))
        PopViewController();
}
