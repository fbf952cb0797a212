/*
 * Shows a cached section as a table whose row 0 adds an entry and whose later rows open existing
 * ones. cachedEntries() supplies the list, entryList_ holds it behind the add record, and the
 * table callbacks read entryList_ by the table's own row number, so no index is shifted between
 * showing a row and tapping it. The list is read again in viewDidAppear(), so a cache that changed
 * while another screen was on top shows up on the return.
 */
#include "resume/ResumeEntryListScreen.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Made without a frame: tableViewCellForRowAtIndexPath() finds the label by `tag` and places it
// for the row it fills.
std::shared_ptr<ui::Label> entryListLabel(int tag, gfx::Font font, gfx::Color color)
{
    auto made = ui::Label::create();
    made->setTag(tag);
    made->setFont(font);
    made->setTextColor(color);
    made->setHighlightedTextColor(gfx::Color::white());
    made->setBackgroundColor(gfx::Color::clear());
    return made;
}

// One cell serves both kinds of row: it carries the parts of the add row and of an entry row, and
// the fill hides those that do not apply. `width` only sets the line's first frame, which the fill
// replaces.
std::shared_ptr<ui::TableViewCell> entryListCell(double width)
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, ResumeEntryListScreen::kCellIdentifier);
    const auto& content = cell->contentView();
    content->addSubview(entryListLabel(ResumeEntryListScreen::kFirstLineTag, gfx::Font::helvetica(15),
                                       gfx::Color::black()));
    content->addSubview(entryListLabel(ResumeEntryListScreen::kSecondLineTag, gfx::Font::helvetica(10),
                                       gfx::Color::gray()));
    auto line = ui::View::create({ 6, 0, width, 1 });
    line->setTag(ResumeEntryListScreen::kLineTag);
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    content->addSubview(line);
    // Centred in an entry row: 24 + 11 / 2 = 29.5 of 60 points. The add icon is centred in the
    // 44-point add row instead: 15 + 15 / 2 = 22.5.
    auto arrow = ui::ImageView::create({ 300, 24, 7.5, 11 });
    arrow->setTag(ResumeEntryListScreen::kArrowTag);
    arrow->setImage(Common::packagePicture("arrow_moreoff"));
    arrow->setHighlightedImage(Common::packagePicture("arrow_moreon"));
    content->addSubview(arrow);
    auto add = ui::ImageView::create({ 90, 15, 15, 15 });
    add->setTag(ResumeEntryListScreen::kAddIconTag);
    add->setImage(Common::packagePicture("ico_addjl2"));
    content->addSubview(add);
    return cell;
}

} // namespace

// entryList_ copies the member addTitle_, since the parameter is already moved from by then. This
// works because addTitle_ is declared before entryList_ in the class, and members are initialized
// in declaration order.
ResumeEntryListScreen::ResumeEntryListScreen(std::string addTitle, double addTextWidth)
    : addTitle_(std::move(addTitle))
    , addTextWidth_(addTextWidth)
    , entryList_(addTitle_)
{
}

// Swaps the rows only. A table already on screen must be reloaded afterwards, as reload() does, or
// its row count no longer matches the list.
void ResumeEntryListScreen::readCachedEntries()
{
    entryList_.read(cachedEntries());
}

void ResumeEntryListScreen::reload()
{
    readCachedEntries();
    // Before viewDidLoad() there is no table yet; the rows are read all the same.
    if (tableView_)
        tableView_->reloadData();
}

std::string ResumeEntryListScreen::member(const fnd::Value& record, const char* key)
{
    const fnd::Value* found = fnd::member(record, key);
    return found && !found->is_null() ? fnd::stringValue(*found) : std::string();
}

void ResumeEntryListScreen::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    gfx::Rect area = root->bounds();
    // Below system version 7 the table is 64 points shorter than the root view, and the flexible
    // height keeps that difference when the root is resized.
    if (fnd::Device::current().systemVersionNumber() < 7)
        area.size.height -= 64;
    tableView_ = ui::TableView::create(area, ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = sharedController();
    tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);
}

void ResumeEntryListScreen::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void ResumeEntryListScreen::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    reload();
}

int ResumeEntryListScreen::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // At least 1, as the add row stands without a cache too; 3 cached entries give 4 rows.
    return static_cast<int>(entryList_.size());
}

double ResumeEntryListScreen::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.row == 0 ? kAddRowHeight : kEntryRowHeight;
}

std::shared_ptr<ui::TableViewCell> ResumeEntryListScreen::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = entryListCell(tableView.bounds().width());
    auto first = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kFirstLineTag));
    auto second = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kSecondLineTag));
    auto line = cell->viewWithTag(kLineTag);
    auto arrow = cell->viewWithTag(kArrowTag);
    auto add = cell->viewWithTag(kAddIconTag);
    // linesOf() is asked for rows 1 and up only, so a subclass does not get the add record there.
    const bool adding = indexPath.row == 0;
    // Every part is set on every fill: a reused cell keeps nothing of its last row.
    const Lines lines = adding ? Lines { addTitle_, "" }
                               : linesOf(entryList_[static_cast<std::size_t>(indexPath.row)]);
    add->setHidden(!adding);
    arrow->setHidden(adding);
    second->setHidden(adding);
    first->setText(lines.first);
    first->setFrame(adding ? gfx::Rect { 110, 8, addTextWidth_, 30 } : gfx::Rect { 10, 11, 280, 30 });
    second->setText(lines.second);
    second->setFrame({ 10, 29, 200, 30 });
    // The line takes the last point of the row: y 43 in the add row, 59 in an entry row. The
    // choice of height has to agree with tableViewHeightForRowAtIndexPath().
    const double height = adding ? kAddRowHeight : kEntryRowHeight;
    line->setFrame({ 6, height - 1, tableView.bounds().width(), 1 });
    return cell;
}

void ResumeEntryListScreen::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // With 2 entries size() is 3, so rows 0 to 2 go on to didSelectRow() and row 3 is dropped.
    // Subclasses can therefore index entryList() with the row they get from here.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= entryList_.size())
        return;
    didSelectRow(indexPath.row);
}

void ResumeEntryListScreen::pushHidingTabBar(std::shared_ptr<ui::ViewController> screen)
{
    // Set before the push, because the navigation controller looks at the flag while pushing.
    // `screen` must not be null; without a navigation controller nothing opens.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
