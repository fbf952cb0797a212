/*
 * Shows a fixed menu of three rows and pushes the list screen that belongs to the tapped one.
 * viewDidLoad() fills two parallel arrays with icons and captions and registers the cell class;
 * the table callbacks then read the arrays by row. The tap handler chooses by row number, so the
 * order of the arrays and its cases must agree.
 */
#include "account/CollectionRecordsViewController.h"

#include "account/CollectMessageViewController.h"
#include "account/CollectionRecordsCell.h"
#include "campus/CareerTalkListViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "share/InviteViewController.h"

namespace {
constexpr const char* kRecordsCellIdentifier = "CollectionRecordsCell";
}

std::shared_ptr<CollectionRecordsViewController> CollectionRecordsViewController::create()
{
    return std::make_shared<CollectionRecordsViewController>();
}

void CollectionRecordsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Icon and caption of a row share an index, and the same index selects the screen on a tap:
    // row 1 is the reminders entry in all three places. Adding or moving a row means changing both
    // arrays and the switch together.
    iconArr_ = {"icon_s_collection", "icon_s_times", "icon_s_invite"};
    labArr_ = {"收藏信息", "提醒记录", "邀请记录"};
    setTitle(std::string("收藏记录"));

    MoreCell::menuTable(*this)->registerCellClass<CollectionRecordsCell>(kRecordsCellIdentifier);
}

void CollectionRecordsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int CollectionRecordsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(labArr_.size());
}

double CollectionRecordsViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 45;
}

double CollectionRecordsViewController::tableViewHeightForHeaderInSection(ui::TableView&, int)
{
    return 20;
}

std::shared_ptr<ui::TableViewCell> CollectionRecordsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // The static cast relies on the registration in viewDidLoad(), which ties this identifier to
    // CollectionRecordsCell. Registering another class under it would make the cast invalid.
    auto cell = std::static_pointer_cast<CollectionRecordsCell>(
        tableView.dequeueReusableCell(kRecordsCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Only the captions are checked for length, so there must be at least as many icons.
    if (row < labArr_.size())
        cell->fill(iconArr_[row], labArr_[row]);
    return cell;
}

void CollectionRecordsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath)
{
    // Stays empty for a row without a case; such a tap only clears the selection.
    std::shared_ptr<ui::ViewController> screen;
    switch (indexPath.row) {
    case 0:
        screen = CollectMessageViewController::create();
        break;
    case 1:
        screen = CareerTalkListViewController::initWithFlag("1");
        break;
    case 2:
        screen = InviteViewController::create();
        break;
    default:
        break;
    }
    if (screen) {
        screen->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController())
            navigation->pushViewController(screen, true);
    }
    tableView.deselectRowAtIndexPath(indexPath, false);
}
