/*
 * Runs a drill-down list by moving a small pool of tables between a live list, one table per shown
 * level, and a spare list. A tap goes through tap, growTo and push, which load the next level and
 * slide it in; back brings the level above into view and slides the deepest one out. When a slide
 * ends, the table no longer needed returns to the spares, ready for the next change. The tree is
 * data source and delegate of its live tables and translates their questions into questions about
 * levels, so level numbers must be set before a table reloads.
 */
#include "views/InfiniteTreeView.h"

#include "core/BaseContolUI.h"
#include "core/ViewFrame.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "views/InfiniteTreeTableView.h"

#include <algorithm>

namespace {

constexpr double kFullWidth = 320;
constexpr int kPackagedTables = 3;
// Marks the row line so that a reused cell's line is found again instead of a second one being
// added.
constexpr int kRowLineTag = 0x7e1;

// The item must not be a reference to an element of the list itself, because remove shifts
// elements while it is still comparing with it.
template <typename T>
void eraseFrom(std::vector<T>& list, const T& item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

std::shared_ptr<InfiniteTreeView> InfiniteTreeView::loadFromXib()
{
    auto tree = std::make_shared<InfiniteTreeView>(gfx::Rect { 0, 0, kFullWidth, 480 });
    // The tables must be subviews before awakeFromNib runs, since it collects the ones it finds
    // there.
    for (int i = 0; i < kPackagedTables; ++i)
        tree->addSubview(InfiniteTreeTableView::create(tree->bounds()));
    tree->awakeFromNib();
    return tree;
}

std::shared_ptr<InfiniteTreeView> InfiniteTreeView::create(const gfx::Rect& frame)
{
    auto tree = std::make_shared<InfiniteTreeView>(frame);
    tree->awakeFromNib();
    return tree;
}

InfiniteTreeView::InfiniteTreeView(const gfx::Rect& frame)
    : ui::View(frame)
{
}

InfiniteTreeView::~InfiniteTreeView() = default;

void InfiniteTreeView::awakeFromNib()
{
    animating_ = false;
    animated_ = true;
    level_ = 0;
    selectedLevel_ = kNoLevel;
    selectedIndexPath_.reset();
    currentReloadDataLevel_ = 0;
    selectedLevelIndexDic_.clear();
    lineView_ = ui::View::create({ kDividerX, 0, 1, height(*this) });
    lineView_->setBackgroundColor(gfx::Color::fromRgb255(221, 221, 221));
    lineView_->setHidden(true);
    addSubview(lineView_);
    collectTables();
}

void InfiniteTreeView::collectTables()
{
    bool first = true;
    // Walks a copy of the subviews, so the loop does not depend on that list staying unchanged.
    // The divider is among them and is skipped by the cast.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews())) {
        auto table = std::dynamic_pointer_cast<InfiniteTreeTableView>(view);
        if (!table)
            continue;
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
        if (first) {
            first = false;
            // The level is set before adopt, because setting a data source can reload the table
            // and the answers depend on its level.
            table->setLevel(0);
            table->setHidden(false);
            table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
            adopt(*table);
            tableViews_.push_back(table);
        } else {
            // A spare has no data source or delegate, so it asks the tree for nothing while
            // hidden.
            table->setDataSource({});
            table->setDelegate({});
            table->setLevel(InfiniteTreeTableView::kSpareLevel);
            table->setHidden(true);
            recyleTableViews_.push_back(table);
        }
    }
}

void InfiniteTreeView::adopt(InfiniteTreeTableView& table)
{
    // Setting a data source again would make the table reload.
    auto self = std::static_pointer_cast<InfiniteTreeView>(sharedView());
    // The cast to the interface matters: with several base classes, its address can differ from
    // that of the tree itself.
    if (table.dataSource().get() != static_cast<ui::TableViewDataSource*>(this))
        table.setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    if (table.delegate().get() != static_cast<ui::TableViewDelegate*>(this))
        table.setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

std::optional<ui::IndexPath> InfiniteTreeView::selectedIndexPathAtLevel(long level) const
{
    auto found = selectedLevelIndexDic_.find(levelKey(level));
    if (found == selectedLevelIndexDic_.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::shared_ptr<InfiniteTreeTableView>> InfiniteTreeView::liveTables() const
{
    return tableViews_;
}

// Searches live tables only, and makes sure the one found is still connected to the tree.
std::shared_ptr<InfiniteTreeTableView> InfiniteTreeView::tableViewOfLevel(long level)
{
    for (const auto& table : tableViews_) {
        if (table->level() == level) {
            adopt(*table);
            return table;
        }
    }
    return nullptr;
}

// The table returned is in neither list. The caller gives it a level and then passes it to
// makeLive.
std::shared_ptr<InfiniteTreeTableView> InfiniteTreeView::takeSpare()
{
    if (recyleTableViews_.empty())
        return nullptr;
    auto table = recyleTableViews_.front();
    recyleTableViews_.erase(recyleTableViews_.begin());
    adopt(*table);
    return table;
}

void InfiniteTreeView::makeLive(const std::shared_ptr<InfiniteTreeTableView>& table)
{
    // Callers may pass a table that was live all along, which must not be listed twice.
    if (std::find(tableViews_.begin(), tableViews_.end(), table) == tableViews_.end())
        tableViews_.push_back(table);
}

// The table stays a hidden subview, so it can be shown again without being rebuilt. Callers pass
// their own pointer, not an element of tableViews_, as eraseFrom requires.
void InfiniteTreeView::makeSpare(const std::shared_ptr<InfiniteTreeTableView>& table)
{
    table->setLevel(InfiniteTreeTableView::kSpareLevel);
    table->setHidden(true);
    table->setDataSource({});
    table->setDelegate({});
    eraseFrom(tableViews_, table);
    recyleTableViews_.push_back(table);
}

std::string InfiniteTreeView::levelKey(long level)
{
    return "LEVEL" + std::to_string(level);
}

// A table of another class counts as level 0.
long InfiniteTreeView::levelOf(const ui::TableView& tableView)
{
    const auto* table = dynamic_cast<const InfiniteTreeTableView*>(&tableView);
    return table ? table->level() : 0;
}

void InfiniteTreeView::reloadData()
{
    // Works on a copy, because reloading calls out to the data source and delegate, which could
    // change the live list.
    for (const auto& table : std::vector(tableViews_)) {
        table->setContentOffset({ 0, 0 });
        table->reloadData();
    }
}

std::shared_ptr<ui::TableViewCell> InfiniteTreeView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    // The asking table need not be the one last loaded. After a push to level 1, scrolling level 0
    // still asks for cells, and these must come from level 0's own table.
    if (askingTable_)
        return askingTable_->dequeueReusableCell(identifier, askingPath_);
    auto table = tableViewOfLevel(currentReloadDataLevel_);
    return table ? table->dequeueReusableCell(identifier) : nullptr;
}

void InfiniteTreeView::deselectRowAtIndexPathAnimated(const ui::IndexPath& indexPath, bool animated)
{
    if (auto table = tableViewOfLevel(currentReloadDataLevel_))
        table->deselectRowAtIndexPath(indexPath, animated);
}

int InfiniteTreeView::numberOfRowsInSection(int section)
{
    auto table = tableViewOfLevel(currentReloadDataLevel_);
    return table ? table->numberOfRowsInSection(section) : 0;
}

void InfiniteTreeView::registerCell(InfiniteTreeTableView& table, const std::string& identifier,
    ui::TableView::CellFactory factory)
{
    table.registerCellFactory(identifier, std::move(factory));
}

void InfiniteTreeView::selectedAtLevelIndexPathAnimated(long, const ui::IndexPath& indexPath, bool animated)
{
    animated_ = animated;
    auto table = tableViewOfLevel(currentReloadDataLevel_);
    if (!table)
        return;
    table->selectRowAtIndexPath(indexPath, false);
    // Goes through the same handler as a finger's tap, so the delegate calls and the push are the
    // same.
    tableViewDidSelectRowAtIndexPath(*table, indexPath);
}

void InfiniteTreeView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // There is no divider until awakeFromNib has run.
    if (lineView_)
        setHeight(*lineView_, height(*this));
}

int InfiniteTreeView::numberOfSectionsInTableView(ui::TableView& tableView)
{
    auto source = dataSource();
    return source ? source->numberOfSectionsInLevel(levelOf(tableView)) : 0;
}

int InfiniteTreeView::tableViewNumberOfRowsInSection(ui::TableView& tableView, int section)
{
    auto source = dataSource();
    return source ? source->numberOfRowsInLevelSection(levelOf(tableView), section) : 0;
}

std::shared_ptr<ui::TableViewCell> InfiniteTreeView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto source = dataSource();
    if (!source)
        return nullptr;
    const long tableLevel = levelOf(tableView);
    // The previous values are put back afterwards, so a cell request made inside another one does
    // not lose the outer table.
    auto* previousTable = askingTable_;
    const auto previousPath = askingPath_;
    askingTable_ = dynamic_cast<InfiniteTreeTableView*>(&tableView);
    askingPath_ = indexPath;
    auto cell = source->pushTreeViewLevelIndexPath(*this, tableLevel, indexPath);
    // Restored before the null check, so that a missing cell does not leave the tree pointing at
    // this table.
    askingTable_ = previousTable;
    askingPath_ = previousPath;
    if (!cell)
        return nullptr;

    const double rowHeight = tableViewHeightForRowAtIndexPath(tableView, indexPath);
    // The width follows the deepest level shown, not this table's level. The subviews are then
    // laid out at once for the final size.
    setSize(*cell, { level_ == 0 ? kFullWidth : kChildTableWidth, rowHeight });
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    // Brings the remembered selection back after a reload or reuse. A level without one compares
    // unequal to every path.
    if (selectedIndexPathAtLevel(tableLevel) == indexPath)
        tableView.selectRowAtIndexPath(indexPath, false, ui::TableViewScrollPosition::None);

    // The row line lies along the bottom edge across the whole cell, also after reuse.
    auto line = cell->viewWithTag(kRowLineTag);
    if (!line) {
        line = BaseContolUI::getImageviewWithImageSuperView(std::string("bgline_line"), cell);
        line->setTag(kRowLineTag);
        line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    }
    // Set each time because a reused cell may have a new height: in a 55-point row the line lies
    // at y = 54.
    line->setFrame({ 0, height(*cell) - 1, width(*cell), 1 });
    cell->bringSubviewToFront(line.get());
    return cell;
}

double InfiniteTreeView::tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto receiver = delegate();
    return receiver ? receiver->pushTreeViewLevelHeightForRowAtIndexPath(*this, levelOf(tableView), indexPath)
                    : PushTreeViewDelegate::kDefaultRowHeight;
}

double InfiniteTreeView::tableViewHeightForHeaderInSection(ui::TableView& tableView, int section)
{
    auto receiver = delegate();
    return receiver ? receiver->pushTreeViewLevelHeightForHeaderInSection(*this, levelOf(tableView), section)
                    : PushTreeViewDelegate::kDefaultHeaderHeight;
}

std::shared_ptr<ui::View> InfiniteTreeView::tableViewViewForHeaderInSection(ui::TableView& tableView, int section)
{
    auto receiver = delegate();
    return receiver ? receiver->pushTreeViewLevelViewForHeaderInSection(*this, levelOf(tableView), section) : nullptr;
}

void InfiniteTreeView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tap(levelOf(tableView), indexPath);
}

void InfiniteTreeView::tap(long level, const ui::IndexPath& indexPath)
{
    auto receiver = delegate();
    if (receiver)
        receiver->pushTreeViewDidSelectedLevelIndexPath(*this, level, indexPath);
    // Remembered for rows without a next level too, and even without a delegate.
    selectedLevelIndexDic_[levelKey(level)] = indexPath;
    if (!receiver || !receiver->pushTreeViewHasNextLevelCurrentLevelIndexPath(*this, level, indexPath))
        return;

    // Keeps back from starting during the change.
    animating_ = true;
    // Selections below the tapped level belong to the branch being left. With level 2 shown, a tap
    // at level 1 forgets the one at level 2.
    for (long deeper = level + 1; deeper <= level_; ++deeper)
        selectedLevelIndexDic_.erase(levelKey(deeper));
    const long next = level + 1;
    // Set before the delegate is told, so that its calls into the tree already aim at the next
    // level. The delegate then prepares the data before any table below reloads.
    currentReloadDataLevel_ = next;
    receiver->pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(*this, level, next, indexPath);

    bool pushed = false;
    if (selectedLevel_ == level && selectedIndexPath_ == indexPath) {
        // The row that opened the shown level: leave it as it is.
        if (!tableViewOfLevel(next))
            pushed = growTo(next, true, true);
    } else if (selectedLevel_ != kNoLevel && selectedLevel_ >= level) {
        // Another row while the next level is open only swaps its contents: with level 1 open from
        // row 2, tapping row 5 of level 0 reloads level 1 without a slide.
        if (auto table = tableViewOfLevel(next))
            table->reloadData();
        else
            pushed = growTo(next, false, true);
    } else {
        // The first push, or a push from deeper than the last one.
        pushed = growTo(next, true, false);
    }
    selectedIndexPath_ = indexPath;
    selectedLevel_ = level;
    // After a push, the flag is cleared by push itself, at once or when its slide ends.
    if (!pushed)
        animating_ = false;
}

bool InfiniteTreeView::growTo(long level, bool addOnTop, bool resetFrame)
{
    // A table already live for the level is preferred to a spare. With neither, nothing has
    // changed yet and the caller learns that no push took place.
    auto table = tableViewOfLevel(level);
    if (!table)
        table = takeSpare();
    if (!table)
        return false;
    // Raised before the reload, because cells take their width from it. Going from level 0 to 1
    // with the old value would make 320-point cells for a 220-point table.
    level_ += 1;
    table->setLevel(level);
    table->reloadData();
    // Listed only after the reload; a former spare's cell requests are matched to it through
    // askingTable_ until then.
    makeLive(table);
    if (resetFrame)
        table->setFrame({ 0, 0, kChildTableWidth, height(*this) });
    // Drops the flexible width that a table may still have from serving as level 0, so it keeps
    // its 220 points.
    table->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    if (addOnTop)
        addSubview(table);
    push(table, level);
    return true;
}

void InfiniteTreeView::push(const std::shared_ptr<InfiniteTreeTableView>& table, long level)
{
    auto parent = tableViewOfLevel(level - 1);
    // Only the left edge and the width change in the slide; the top and height are carried over.
    const double y = top(*table);
    const double tableHeight = height(*table);
    setLeft(*table, kOffscreenX);
    table->setHidden(false);
    auto slide = [&] {
        if (parent)
            setLeft(*parent, 0);
        table->setFrame({ kDividerX, y, kChildTableWidth, tableHeight });
    };
    if (animated_) {
        // The completion runs later and holds the tree weakly, so a slide does not keep a
        // discarded tree alive.
        std::weak_ptr<InfiniteTreeView> weak = std::static_pointer_cast<InfiniteTreeView>(sharedView());
        ui::View::animate(kAnimationDuration,
            [&] {
                slide();
                // The divider travels with the parent's left edge from 100 to 0, then jumps back
                // to 100, where the new table now begins.
                setLeft(*lineView_, 0);
            },
            [weak](bool finished) {
                auto self = weak.lock();
                if (!finished || !self)
                    return;
                self->animating_ = false;
                setLeft(*self->lineView_, kDividerX);
                self->recycleAfterPush();
            });
        return;
    }
    animating_ = false;
    // An unanimated push is a single exception; later ones slide again.
    animated_ = true;
    slide();
    setLeft(*lineView_, kDividerX);
    recycleAfterPush();
}

void InfiniteTreeView::back()
{
    if (animating_ || level_ <= 0)
        return;
    const long deepest = level_;
    // The level two above the deepest was recycled on the way down and has to return. From level
    // 3, level 1 is reloaded at the left while level 2 moves to x = 100; from level 1, max keeps
    // this at 0.
    const long shown = std::max(deepest - 2, 0L);
    auto table = tableViewOfLevel(shown);
    if (!table)
        table = takeSpare();
    // Leaves before any state is touched, so a failed back changes nothing.
    if (!table)
        return;
    animating_ = true;
    selectedLevelIndexDic_.erase(levelKey(deepest));
    currentReloadDataLevel_ = shown;
    // Both levels are updated before the delegate and the reload, which read them.
    level_ = deepest - 1;
    table->setLevel(shown);
    if (auto receiver = delegate())
        receiver->pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(*this, deepest, shown, std::nullopt);
    table->reloadData();
    makeLive(table);
    if (shown == 0) {
        table->setFrame(bounds());
        table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    } else {
        table->setFrame({ 0, 0, kChildTableWidth, height(*this) });
    }
    addSubview(table);
    // Lies beneath the others, so it is uncovered as they slide right.
    sendSubviewToBack(table.get());
    table->setHidden(false);

    auto leaving = tableViewOfLevel(deepest);
    // From level 1 the level above is the table just placed at the left, which must stay there
    // rather than move to x = 100.
    auto middle = deepest >= 2 ? tableViewOfLevel(deepest - 1) : nullptr;
    std::weak_ptr<InfiniteTreeView> weak = std::static_pointer_cast<InfiniteTreeView>(sharedView());
    ui::View::animate(kAnimationDuration,
        [&] {
            if (middle)
                middle->setFrame({ kDividerX, top(*middle), kChildTableWidth, height(*middle) });
            if (leaving)
                setLeft(*leaving, kOffscreenX);
            setLeft(*lineView_, kOffscreenX);
        },
        [weak, twoLevels = deepest >= 2](bool finished) {
            auto self = weak.lock();
            if (!finished || !self)
                return;
            self->animating_ = false;
            // Two tables remain, so the divider returns between them. With one left it stays off
            // screen and updateDivider hides it.
            if (twoLevels)
                setLeft(*self->lineView_, kDividerX);
            self->recycleAfterPop();
        });
}

void InfiniteTreeView::recycleAfterPush()
{
    // Only the two deepest levels stay live: on reaching level 2, level 0's table becomes the
    // spare.
    if (level_ >= 2) {
        if (auto table = tableViewOfLevel(level_ - 2))
            makeSpare(table);
    }
    updateDivider();
}

void InfiniteTreeView::recycleAfterPop()
{
    // back has already lowered level_, so the table that slid out is one deeper: after going from
    // 3 to 2, it is level 3.
    if (auto table = tableViewOfLevel(level_ + 1))
        makeSpare(table);
    updateDivider();
}

void InfiniteTreeView::updateDivider()
{
    if (tableViews_.size() >= 2) {
        lineView_->setHidden(false);
        // Tables added during a push end up on top, so the divider is raised again after each
        // change.
        bringSubviewToFront(lineView_.get());
    } else {
        lineView_->setHidden(true);
    }
}
