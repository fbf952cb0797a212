/*
 * Shows a plain list of one-line texts. Whenever the screen is about to appear, buildRows()
 * supplies the texts anew, the table callbacks serve the count and the cells from rows_, and a tap
 * goes to didSelectRow() with the row's index in rows_.
 */
#include "resume/ResumeRowsScreen.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

ResumeRowsScreen::ResumeRowsScreen(std::string title)
{
    setTitle(std::move(title));
}

void ResumeRowsScreen::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The list starts below the bar, as on a plain screen.
    setAutomaticallyAdjustsScrollViewInsets(true);
    initTableView();
}

void ResumeRowsScreen::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Replaced before the reload, so that the count and the texts the table asks for come from the
    // same list.
    rows_ = buildRows();
    if (table())
        table()->reloadData();
}

int ResumeRowsScreen::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(rows_.size());
}

std::shared_ptr<ui::TableViewCell> ResumeRowsScreen::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    static const std::string identifier = "resumeRow";
    auto cell = tableView.dequeueReusableCell(identifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(gfx::Color::white());
    if (auto label = cell->textLabel()) {
        label->setFont(gfx::Font::helvetica(15));
        label->setText(rows_.at(static_cast<std::size_t>(indexPath.row)));
    }
    return cell;
}

void ResumeRowsScreen::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // With 3 texts, rows 0 to 2 are passed on. The sign is tested before the cast, which would
    // turn a negative row into a huge number.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < rows_.size())
        didSelectRow(indexPath.row);
}

void ResumeRowsScreen::pushHidingTabBar(std::shared_ptr<ui::ViewController> screen)
{
    // Has to be set before the push to take effect on it. `screen` must not be null.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
