/*
 * Shows rows in sections and keeps cells just for the rows in view. loadGeometry asks the data
 * source and delegate for counts and heights and stores them as running offsets; tile compares
 * these with the visible rectangle, retires cells that left and requests those that are missing.
 * Setters that affect heights merely set needsReload_, and the next layout or query does the
 * loading. Row and section changes first renumber the visible cells, the selection and the open
 * delete confirmation through remapRows, then reload the geometry. Taps and swipes come in from
 * cells and recognizers and lead to delegate calls.
 */
#include "platform/ui/TableView.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableViewDelegate.h"

#include <algorithm>

namespace ui {

namespace {

const gfx::Color groupedBackground = gfx::Color::fromRgb255(239, 239, 244);
const gfx::Color plainHeaderBackground = gfx::Color::fromRgb255(247, 247, 247);
const gfx::Color groupedTitleColor = gfx::Color::fromRgb255(109, 109, 114);
constexpr double groupedTitleRoom = 28;

// Builds the view for a title when the delegate supplies none. Plain titles fill the whole height
// on a tinted strip; grouped ones have no strip and sit close to the rows they belong to.
std::shared_ptr<View> titleView(const std::string& title, TableViewStyle style, double width, double height, bool header)
{
    auto view = View::create({0, 0, width, height});
    auto label = Label::create();
    label->setText(title);
    if (style == TableViewStyle::Plain) {
        view->setBackgroundColor(plainHeaderBackground);
        label->setFont(gfx::Font::boldSystemFont(14));
        label->setFrame({15, 0, std::max(0.0, width - 30), height});
    } else {
        label->setFont(gfx::Font::systemFont(14));
        label->setTextColor(groupedTitleColor);
        const double lineHeight = label->sizeThatFits({0, 0}).height;
        const double y = header ? std::max(0.0, height - lineHeight - 7) : 7;
        label->setFrame({15, y, std::max(0.0, width - 30), lineHeight});
    }
    view->addSubview(label);
    return view;
}

} // namespace

std::shared_ptr<TableView> TableView::create(const gfx::Rect& frame, TableViewStyle style)
{
    return std::make_shared<TableView>(frame, style);
}

TableView::TableView(const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(frame)
    , style_(style)
    , sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10)
    , sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10)
{
    // Plain tables start with section headers and footers of 22, grouped ones with 10; the
    // automatic heights build on these values.
    setBackgroundColor(style == TableViewStyle::Plain ? gfx::Color::white() : groupedBackground);
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // Loading waits for the next layout or query, so several setters in a row cost one load.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The same object serves as the scroll view's delegate, so it is copied here before being
    // moved on.
    tableDelegate_ = delegate;
    ScrollView::setDelegate(std::move(delegate));
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    sectionHeaderHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    sectionFooterHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

double TableView::automaticHeaderHeight(int section)
{
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    const bool titled = dataSource && dataSource->tableViewTitleForHeaderInSection(*this, section);
    // A grouped section keeps its gap without a title: 10 untitled, 10 + 28 = 38 titled.
    if (style_ == TableViewStyle::Grouped)
        return sectionHeaderHeight_ + (titled ? groupedTitleRoom : 0);
    // The view is just tested for existence here and asked for again when it is placed. A plain
    // section with neither title nor view gets height 0, and placement then skips it.
    const bool hasView = delegate && delegate->tableViewViewForHeaderInSection(*this, section);
    return titled || hasView ? sectionHeaderHeight_ : 0;
}

double TableView::automaticFooterHeight(int section)
{
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    const bool titled = dataSource && dataSource->tableViewTitleForFooterInSection(*this, section);
    if (style_ == TableViewStyle::Grouped)
        return sectionFooterHeight_ + (titled ? groupedTitleRoom : 0);
    const bool hasView = delegate && delegate->tableViewViewForFooterInSection(*this, section);
    return titled || hasView ? sectionFooterHeight_ : 0;
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    // Cells hold their own copy of the separator settings, so those in view are updated now;
    // others get them when tile configures them.
    for (auto& [path, cell] : cells_.visible)
        configure(*cell, path);
}

void TableView::setSeparatorColor(gfx::Color color)
{
    separatorColor_ = color;
    for (auto& [path, cell] : cells_.visible)
        configure(*cell, path);
}

void TableView::setSeparatorInset(gfx::EdgeInsets insets)
{
    separatorInset_ = insets;
    for (auto& [path, cell] : cells_.visible)
        configure(*cell, path);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    // The old view is removed only while it is still in this table, since its owner may have put
    // it elsewhere. The new one is added by tile.
    if (tableHeaderView_ && tableHeaderView_->superview().get() == this)
        tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    // The height of this view shifts the sections below it, so the geometry has to be loaded
    // again.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (tableFooterView_ && tableFooterView_->superview().get() == this)
        tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    if (backgroundView_ && backgroundView_->superview().get() == this)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // The background takes no room in the content, so a layout is enough.
    setNeedsLayout();
}

void TableView::setEditing(bool editing, bool)
{
    editing_ = editing;
    // Either way a row's swipe-to-delete ends, as it does on the phone.
    closeDeleteConfirmation();
}

// MARK: loading

void TableView::ensureLoaded()
{
    if (needsReload_)
        loadGeometry();
}

void TableView::loadGeometry()
{
    auto self = sharedView();
    // Cleared before the callbacks, so that one that queries the table sees the sections built so
    // far instead of starting a second load.
    needsReload_ = false;
    // Header and footer views are cached by section number, which may now stand for other content;
    // tile builds them again.
    for (auto* views : {&headers_, &footers_}) {
        for (auto& [section, view] : *views)
            view->removeFromSuperview();
        views->clear();
    }
    sections_.clear();
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    // A negative count is taken as zero, and without a data source the table has no sections.
    const int count = dataSource ? std::max(0, dataSource->numberOfSectionsInTableView(*this)) : 0;
    sections_.reserve(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.headerHeight = std::max(0.0, delegate ? delegate->tableViewHeightForHeaderInSection(*this, s) : automaticHeaderHeight(s));
        const int rows = std::max(0, dataSource->tableViewNumberOfRowsInSection(*this, s));
        // One entry more than there are rows, counted from the top of the first row. Heights 44
        // and 60 give 0, 44, 104: the last entry is the height of all rows, and a row's height is
        // the difference between neighbouring entries.
        section.rowTops.reserve(static_cast<std::size_t>(rows) + 1);
        double rowTop = 0;
        section.rowTops.push_back(0);
        for (int r = 0; r < rows; ++r) {
            const double height = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_;
            // Negative heights count as 0, which keeps the offsets in ascending order; the binary
            // searches over rowTops depend on that.
            rowTop += std::max(0.0, height);
            section.rowTops.push_back(rowTop);
        }
        section.footerHeight = std::max(0.0, delegate ? delegate->tableViewHeightForFooterInSection(*this, s) : automaticFooterHeight(s));
        y += section.headerHeight + section.rowsHeight() + section.footerHeight;
        sections_.push_back(std::move(section));
    }
    if (tableFooterView_)
        y += tableFooterView_->frame().height();
    setContentSize({bounds().width(), y});
    // Cells of rows that no longer exist leave.
    cells_.dropVisibleUnless([this](const IndexPath& path) { return isValid(path); },
        [this](const std::shared_ptr<TableViewCell>& cell) { enqueue(cell); });
    // Selected rows past the new counts are forgotten without telling the delegate.
    std::erase_if(cells_.selected, [this](const IndexPath& path) { return !isValid(path); });
    setNeedsLayout();
}

void TableView::reloadData()
{
    auto self = sharedView();
    // Comes first, while the cell can still be found under its path and the delegate can be told.
    closeDeleteConfirmation();
    for (auto& [path, cell] : cells_.visible)
        enqueue(cell);
    cells_.visible.clear();
    cells_.selected.clear();
    loadGeometry();
}

bool TableView::isValid(const IndexPath& path) const
{
    // Checks against the sections as they stand and does not load them, as loadGeometry itself
    // calls this.
    return path.section >= 0 && static_cast<std::size_t>(path.section) < sections_.size() && path.row >= 0
        && path.row < sections_[static_cast<std::size_t>(path.section)].rows();
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return 0;
    return sections_[static_cast<std::size_t>(section)].rows();
}

// MARK: updates

void TableView::remapRows(const std::function<std::optional<IndexPath>(const IndexPath&)>& map)
{
    // Moves what is tied to rows to their new paths; a map result of nullopt retires the cell and
    // drops the selection. It must run before the geometry is reloaded, which throws out paths
    // that do not fit the new counts. A fresh map is filled because renumbering in place, such as
    // 1 to 2 before 2 to 3, would overwrite cells still waiting to move.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible;
    for (auto& [path, cell] : cells_.visible) {
        if (auto moved = map(path))
            visible[*moved] = cell;
        else
            enqueue(cell);
    }
    cells_.visible = std::move(visible);
    std::set<IndexPath> selected;
    for (const auto& path : cells_.selected) {
        if (auto moved = map(path))
            selected.insert(*moved);
    }
    cells_.selected = std::move(selected);
    if (confirming_)
        confirming_ = map(*confirming_);
}

void TableView::applyChanges()
{
    // Inside an update block the paths have already been remapped; just the reload is put off, so
    // that the data source is asked once, when all its changes are made.
    if (updateDepth_ > 0) {
        updatesPending_ = true;
        return;
    }
    loadGeometry();
    tile();
}

void TableView::beginUpdates()
{
    ++updateDepth_;
}

void TableView::endUpdates()
{
    // A call without a matching beginUpdates is ignored.
    if (updateDepth_ == 0)
        return;
    // Blocks can be nested: with depth 2, the first call leaves 1 and does nothing more, the
    // second reaches 0 and applies the changes.
    if (--updateDepth_ == 0 && updatesPending_) {
        updatesPending_ = false;
        applyChanges();
    }
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation)
{
    auto self = sharedView();
    // Rows of these sections lose their cells and their selection, so tile requests new cells for
    // those in view. Other paths stay as they are.
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        if (sections.count(path.section))
            return std::nullopt;
        return path;
    });
    applyChanges();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    auto self = sharedView();
    const std::set<IndexPath> reloaded(paths.begin(), paths.end());
    // As with sections, the listed rows give up cell and selection and are requested again.
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        if (reloaded.count(path))
            return std::nullopt;
        return path;
    });
    applyChanges();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    auto self = sharedView();
    std::map<int, std::vector<int>> inserted;
    for (const auto& path : paths)
        inserted[path.section].push_back(path.row);
    // The order matters, because each inserted row is compared with a position already moved by
    // the ones before it. Paths are positions in the finished table: with 1 and 3 inserted, old
    // row 2 becomes 3, then 4, while old row 0 stays.
    for (auto& [section, rows] : inserted)
        std::sort(rows.begin(), rows.end());
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        auto found = inserted.find(path.section);
        if (found == inserted.end())
            return path;
        int row = path.row;
        for (int insertedRow : found->second) {
            if (insertedRow <= row)
                ++row;
        }
        return IndexPath{path.section, row};
    });
    applyChanges();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    auto self = sharedView();
    const std::set<IndexPath> deleted(paths.begin(), paths.end());
    // Closed before the remap, while the cell is still stored under this path and the delegate can
    // be given it.
    if (confirming_ && deleted.count(*confirming_))
        closeDeleteConfirmation();
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        if (deleted.count(path))
            return std::nullopt;
        // Paths are positions before the deletion: with rows 1 and 3 deleted, row 4 has two gone
        // above it and becomes 2.
        int below = 0;
        for (const auto& gone : deleted) {
            if (gone.section == path.section && gone.row < path.row)
                ++below;
        }
        return IndexPath{path.section, path.row - below};
    });
    applyChanges();
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation)
{
    auto self = sharedView();
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        int section = path.section;
        // The set runs in ascending order, which the stepwise comparison needs. With 0 and 2
        // inserted, old section 1 becomes 2, then 3.
        for (int inserted : sections) {
            if (inserted <= section)
                ++section;
        }
        return IndexPath{section, path.row};
    });
    applyChanges();
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation)
{
    auto self = sharedView();
    if (confirming_ && sections.count(confirming_->section))
        closeDeleteConfirmation();
    remapRows([&](const IndexPath& path) -> std::optional<IndexPath> {
        if (sections.count(path.section))
            return std::nullopt;
        // With sections 0 and 2 deleted, section 3 becomes 1.
        const auto below = std::count_if(sections.begin(), sections.end(), [&](int gone) { return gone < path.section; });
        return IndexPath{path.section - static_cast<int>(below), path.row};
    });
    applyChanges();
}

// MARK: cells

void TableView::registerCellFactory(const std::string& identifier, CellFactory factory)
{
    cells_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    return cells_.dequeueQueued(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    return cells_.dequeue(identifier);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    cells_.retire(cell, this);
    // Puts the delete button away, so that the cell does not bring it along to another row.
    if (cell)
        cell->hideDeleteConfirmation();
}

void TableView::configure(TableViewCell& cell, const IndexPath& path)
{
    cell.table_ = std::static_pointer_cast<TableView>(sharedView());
    // Applied at each configuring, because a reused cell may still carry the state of its former
    // row.
    cell.setSelected(cells_.selected.count(path) > 0);
    TableViewCell::Separator separator;
    separator.shown = separatorStyle_ != TableViewCellSeparatorStyle::None;
    separator.color = separatorColor_;
    separator.left = separatorInset_.left;
    separator.right = separatorInset_.right;
    // The last row of a grouped section draws its separator from the left edge, without the inset.
    if (style_ == TableViewStyle::Grouped && isValid(path)
        && path.row + 1 == sections_[static_cast<std::size_t>(path.section)].rows())
        separator.left = 0;
    cell.separator_ = separator;
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& path)
{
    ensureLoaded();
    if (!isValid(path))
        return {};
    // With a section at 100, a header of 22 and row offsets 0, 44, 104, row 1 starts at 100 + 22 +
    // 44 = 166 and is 104 - 44 = 60 high.
    const Section& section = sections_[static_cast<std::size_t>(path.section)];
    const auto row = static_cast<std::size_t>(path.row);
    return {0, section.top + section.headerHeight + section.rowTops[row], bounds().width(),
        section.rowTops[row + 1] - section.rowTops[row]};
}

gfx::Rect TableView::rectForSection(int section)
{
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return {};
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return {0, s.top, bounds().width(), s.headerHeight + s.rowsHeight() + s.footerHeight};
}

gfx::Rect TableView::rectForHeaderInSection(int section)
{
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return {};
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return {0, s.top, bounds().width(), s.headerHeight};
}

gfx::Rect TableView::rectForFooterInSection(int section)
{
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return {};
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return {0, s.top + s.headerHeight + s.rowsHeight(), bounds().width(), s.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point)
{
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        const double rowsTop = section.top + section.headerHeight;
        const double y = point.y - rowsTop;
        // A point on a header or footer matches no row. The lower bound is included and the upper
        // one is not, so a shared edge belongs to the row below it. The x coordinate is not looked
        // at.
        if (y < 0 || y >= section.rowsHeight())
            continue;
        // Finds the first offset beyond y; the row is the one before it. With 0, 44, 104 and y =
        // 44 that is entry 2, so row 1. A row of height 0 cannot be hit, since its offset equals
        // the next one.
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), y);
        const auto row = static_cast<int>(it - section.rowTops.begin()) - 1;
        if (row >= 0 && row < section.rows())
            return IndexPath{static_cast<int>(s), row};
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path)
{
    // Brings pending changes into effect first, so the answer matches the current data. A row out
    // of view gives no cell.
    layoutIfNeeded();
    return cells_.visibleCell(path);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    return cells_.pathOf(cell);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    return cells_.visiblePaths();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    layoutIfNeeded();
    return cells_.visibleCells();
}

std::shared_ptr<View> TableView::headerViewForSection(int section)
{
    layoutIfNeeded();
    // Headers out of view are dropped from the map, so this finds just those in view.
    auto found = headers_.find(section);
    return found == headers_.end() ? nullptr : found->second;
}

// MARK: tiling

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    ensureLoaded();
    tile();
}

void TableView::contentOffsetDidChange()
{
    ScrollView::contentOffsetDidChange();
    // With a reload pending the offsets are out of date, so tiling is left to the coming layout.
    if (!needsReload_)
        tile();
}

void TableView::tile()
{
    // Setting the content size or calling the delegate can scroll the table and lead back here;
    // the pass under way must not be entered again while it walks the sections.
    if (tiling_)
        return;
    auto self = sharedView();
    tiling_ = true;
    ensureLoaded();
    // The bounds move with the scroll position, so this is the visible part in content
    // coordinates.
    const gfx::Rect visible = bounds();
    const double width = visible.width();
    if (contentSize().width != width)
        setContentSize({width, contentSize().height});

    if (backgroundView_) {
        backgroundView_->setFrame(visible);
        // Index 0 keeps the background behind cells and headers, and the frame set above makes it
        // stay put while the content scrolls.
        if (backgroundView_->superview().get() != this)
            insertSubview(backgroundView_, 0);
    }
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
        if (tableHeaderView_->superview().get() != this)
            addSubview(tableHeaderView_);
    }
    if (tableFooterView_) {
        // The footer view follows the last section, or the header view when there are no sections.
        const double top = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                             : sections_.back().top + sections_.back().headerHeight
                + sections_.back().rowsHeight() + sections_.back().footerHeight;
        tableFooterView_->setFrame({0, top, width, tableFooterView_->frame().height()});
        if (tableFooterView_->superview().get() != this)
            addSubview(tableFooterView_);
    }

    std::vector<IndexPath> needed;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        const double rowsTop = section.top + section.headerHeight;
        if (rowsTop + section.rowsHeight() <= visible.minY())
            continue;
        // Sections run from top to bottom, so the first one below the visible part ends the
        // search.
        if (rowsTop >= visible.maxY())
            break;
        // Finds the row cut by the top edge. With offsets 0, 44, 88, 132 and the edge 50 below the
        // first row's top, the search gives entry 2, so row 1. When the section starts below the
        // edge the value is negative, the search gives entry 0, and the clamp makes -1 into 0.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), visible.minY() - rowsTop);
        int row = std::max(0, static_cast<int>(first - section.rowTops.begin()) - 1);
        for (; row < section.rows() && rowsTop + section.rowTops[static_cast<std::size_t>(row)] < visible.maxY(); ++row) {
            // Rows of height 0 get no cell.
            if (section.rowTops[static_cast<std::size_t>(row) + 1] > section.rowTops[static_cast<std::size_t>(row)])
                needed.push_back({static_cast<int>(s), row});
        }
    }

    // The paths were gathered in ascending order, as the binary search requires. Retiring comes
    // before the requests below, so that the cells just freed can be used again in this pass.
    cells_.dropVisibleUnless([&](const IndexPath& path) { return std::binary_search(needed.begin(), needed.end(), path); },
        [this](const std::shared_ptr<TableViewCell>& cell) { enqueue(cell); });

    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    // Cells go in just above the background view, and so below the headers and footers added on
    // top.
    const std::size_t cellIndex = backgroundView_ ? 1 : 0;
    for (const auto& path : needed) {
        const gfx::Rect rect = rectForRowAtIndexPath(path);
        if (auto shown = cells_.visibleCell(path)) {
            // A cell already in view is kept, but its row may have moved or changed height.
            shown->setFrame(rect);
            configure(*shown, path);
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->tableViewCellForRowAtIndexPath(*this, path);
        if (!cell)
            continue;
        cell->setFrame(rect);
        configure(*cell, path);
        // A confirming row that scrolled away lost its button when its cell was retired. Without
        // this reset the table would go on waiting for an answer, and the next tap would be spent
        // on closing a button that is not there.
        if (confirming_ == path && !cell->showingDeleteConfirmation())
            confirming_.reset();
        // Called after the table's own settings and before the cell is inserted, so the delegate
        // can still change how it looks.
        if (delegate)
            delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
        insertSubview(cell, cellIndex);
        cell->layoutIfNeeded();
        cells_.place(path, std::move(cell));
    }
    placeHeadersAndFooters(visible);
    tiling_ = false;
}

void TableView::placeHeadersAndFooters(const gfx::Rect& visible)
{
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    const double width = visible.width();
    std::set<int> shownHeaders;
    std::set<int> shownFooters;
    for (std::size_t index = 0; index < sections_.size(); ++index) {
        const int s = static_cast<int>(index);
        const Section& section = sections_[index];
        const double bottom = section.top + section.headerHeight + section.rowsHeight() + section.footerHeight;
        if (bottom <= visible.minY() || section.top >= visible.maxY())
            continue;
        if (section.headerHeight > 0) {
            // The reference adds an empty entry when there is none; if no view turns up,
            // dropHidden erases it again.
            auto& view = headers_[s];
            if (!view) {
                // A view from the delegate wins over a title from the data source.
                if (delegate)
                    view = delegate->tableViewViewForHeaderInSection(*this, s);
                if (!view && dataSource) {
                    if (auto title = dataSource->tableViewTitleForHeaderInSection(*this, s))
                        view = titleView(*title, style_, width, section.headerHeight, true);
                }
            }
            if (view) {
                double y = section.top;
                if (style_ == TableViewStyle::Plain) {
                    // Kept in view while the section's rows scroll under it.
                    const double pinned = visible.minY() + contentInset().top;
                    // The limit lets the next section push the header out. With a section at 100,
                    // a header of 22 and 200 of rows, the limit is 300: scrolled to 50 the header
                    // stays at 100, at 150 it sits at 150, and at 310 it stops at 300.
                    const double last = section.top + section.headerHeight + section.rowsHeight() - section.headerHeight;
                    y = std::max(section.top, std::min(pinned, last));
                }
                view->setFrame({0, y, width, section.headerHeight});
                if (view->superview().get() != this)
                    addSubview(view);
                else
                    bringSubviewToFront(view.get());
                shownHeaders.insert(s);
            }
        }
        if (section.footerHeight > 0) {
            auto& view = footers_[s];
            if (!view) {
                if (delegate)
                    view = delegate->tableViewViewForFooterInSection(*this, s);
                if (!view && dataSource) {
                    if (auto title = dataSource->tableViewTitleForFooterInSection(*this, s))
                        view = titleView(*title, style_, width, section.footerHeight, false);
                }
            }
            if (view) {
                // Footers scroll with their section in both styles.
                view->setFrame({0, section.top + section.headerHeight + section.rowsHeight(), width, section.footerHeight});
                if (view->superview().get() != this)
                    addSubview(view);
                shownFooters.insert(s);
            }
        }
    }
    // Removes views of sections out of view together with empty entries; they are made anew when
    // the section returns. Stepping on with the result of erase keeps the iterator valid.
    const auto dropHidden = [this](std::map<int, std::shared_ptr<View>>& views, const std::set<int>& shown) {
        for (auto it = views.begin(); it != views.end();) {
            if (!it->second || !shown.count(it->first)) {
                if (it->second && it->second->superview().get() == this)
                    it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    };
    dropHidden(headers_, shownHeaders);
    dropHidden(footers_, shownFooters);
}

void TableView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    // A plain table without a footer view lines the room below its last row as empty rows.
    if (style_ != TableViewStyle::Plain || tableFooterView_ || separatorStyle_ == TableViewCellSeparatorStyle::None
        || rowHeight_ <= 0)
        return;
    const gfx::Rect visible = bounds();
    // Lines start below the content. With content 132 high, rows of 44 and a visible bottom of
    // 300, y takes 132, 176, 220 and 264, giving lines at 175.5, 219.5, 263.5 and 307.5. The check
    // above for a positive row height is what makes this loop end.
    double y = contentSize().height;
    painter.setFillColor(separatorColor_);
    for (; y + rowHeight_ <= visible.maxY() + rowHeight_; y += rowHeight_) {
        if (y + rowHeight_ < visible.minY())
            continue;
        painter.fillRect({separatorInset_.left, y + rowHeight_ - 0.5, visible.width() - separatorInset_.left - separatorInset_.right, 0.5});
    }
}

// MARK: selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (cells_.selected.empty())
        return std::nullopt;
    // The set is ordered, so with several rows selected this is the topmost one.
    return *cells_.selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return {cells_.selected.begin(), cells_.selected.end()};
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position)
{
    ensureLoaded();
    // A missing path clears the selection, even where several rows may be selected. The row about
    // to be selected is left alone, so it does not flicker off and on. This route does not call
    // the delegate's select and deselect methods.
    if (!path || !allowsMultipleSelection_) {
        for (const auto& old : cells_.selected) {
            if (auto cell = cells_.visibleCell(old); cell && (!path || old != *path))
                cell->setSelected(false, animated);
        }
        cells_.selected.clear();
    }
    // With single selection, a path that does not exist has by now still cleared the old one.
    if (!path || !isValid(*path))
        return;
    cells_.selected.insert(*path);
    if (auto cell = cells_.visibleCell(*path))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    cells_.selected.erase(path);
    if (auto cell = cells_.visibleCell(path))
        cell->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated)
{
    ensureLoaded();
    if (!isValid(path))
        return;
    const gfx::Rect rect = rectForRowAtIndexPath(path);
    const double height = bounds().height();
    gfx::Point offset = contentOffset();
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.y = rect.minY() - contentInset().top;
        break;
    case TableViewScrollPosition::Middle:
        offset.y = rect.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = rect.maxY() - height + contentInset().bottom;
        break;
    case TableViewScrollPosition::None:
        // Scrolls no further than needed, and not at all when the row is in view. With no insets,
        // a height of 400 and offset 0, a row from 440 to 484 gives 484 - 400 = 84.
        if (rect.minY() < offset.y + contentInset().top)
            offset.y = rect.minY() - contentInset().top;
        else if (rect.maxY() > offset.y + height - contentInset().bottom)
            offset.y = rect.maxY() - height + contentInset().bottom;
        break;
    }
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Point maximum = maximumContentOffset();
    // Rows near either end cannot reach the requested place; the offset stops at the scroll
    // limits.
    offset.y = std::clamp(offset.y, minimum.y, maximum.y);
    setContentOffset(offset, animated);
}

void TableView::cellTouchBegan(TableViewCell& cell)
{
    // With a delete button open the touch will just close it, so the cell is not highlighted.
    if (confirming_ || !allowsSelection_ || editing_ || cell.selectionStyle() == TableViewCellSelectionStyle::None)
        return;
    cell.setHighlighted(true);
}

void TableView::cellTouchEnded(TableViewCell& cell, bool inside)
{
    auto self = sharedView();
    // Done ahead of the checks, so the highlight also goes when the finger left the cell.
    cell.setHighlighted(false);
    if (confirming_) {
        // A tap anywhere else puts the delete button away.
        closeDeleteConfirmation();
        return;
    }
    if (!inside)
        return;
    // The path is looked up now, as rows may have moved since the touch began.
    if (auto path = indexPathForCell(cell))
        selectFromTap(*path);
}

void TableView::selectFromTap(const IndexPath& path)
{
    if (!allowsSelection_)
        return;
    auto delegate = tableDelegate_.lock();
    // The delegate can refuse by returning nothing, or name another row, which is why its answer
    // is checked again before use.
    const std::optional<IndexPath> target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(*this, path) : path;
    if (!target || !isValid(*target))
        return;
    // Deselected rows are reported from inside this call, so the delegate hears of them before the
    // new selection.
    const bool selected = cells_.selectFromTap(*target, allowsMultipleSelection_, [&](const IndexPath& old) {
        if (delegate)
            delegate->tableViewDidDeselectRowAtIndexPath(*this, old);
    });
    if (selected && delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // A touch on the table itself closes the delete button and is used up by that; it does not
    // reach the scroll view.
    if (confirming_) {
        closeDeleteConfirmation();
        return;
    }
    ScrollView::touchesBegan(touches, event);
}

// MARK: swipe to delete

void TableView::didMoveToSuperview()
{
    ScrollView::didMoveToSuperview();
    // The recognizers are made once, on the first move. It cannot be done in the constructor,
    // where weak_from_this has no owner yet to refer to.
    if (swipeLeft_)
        return;
    swipeLeft_ = SwipeGestureRecognizer::create();
    swipeLeft_->setDirection(SwipeDirection::Left);
    swipeLeft_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handleSwipe(true); });
    addGestureRecognizer(swipeLeft_);
    swipeRight_ = SwipeGestureRecognizer::create();
    swipeRight_->setDirection(SwipeDirection::Right);
    swipeRight_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handleSwipe(false); });
    addGestureRecognizer(swipeRight_);
}

void TableView::handleSwipe(bool left)
{
    auto self = sharedView();
    auto& recognizer = left ? swipeLeft_ : swipeRight_;
    if (recognizer->state() != GestureRecognizerState::Ended)
        return;
    // A swipe to the right closes the open button, whichever row it was made on.
    if (!left) {
        closeDeleteConfirmation();
        return;
    }
    const auto path = indexPathForRowAtPoint(recognizer->locationInView(this));
    // Swiping the row whose button is already open changes nothing.
    if (editing_ || !path || confirming_ == path)
        return;
    // One row at a time can show the button, so an earlier one is closed and reported first.
    closeDeleteConfirmation();
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    // The data source must allow editing and the delegate, if there is one, must answer Delete;
    // otherwise no button appears.
    if (!dataSource || !dataSource->tableViewCanEditRowAtIndexPath(*this, *path))
        return;
    const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete)
        return;
    auto cell = cellForRowAtIndexPath(*path);
    if (!cell)
        return;
    const std::string title = delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "Delete";
    if (delegate)
        delegate->tableViewWillBeginEditingRowAtIndexPath(*this, *path);
    confirming_ = path;
    // The cell keeps this closure and the table keeps the cell, so strong references would hold
    // both in a cycle.
    std::weak_ptr<View> weakTable = self;
    std::weak_ptr<View> weakCell = cell;
    cell->showDeleteConfirmation(title, [weakTable, weakCell] {
        auto table = std::static_pointer_cast<TableView>(weakTable.lock());
        auto tapped = std::static_pointer_cast<TableViewCell>(weakCell.lock());
        if (!table || !tapped)
            return;
        // The row is looked up when the button is pressed. If row 2 was deleted meanwhile, a
        // button opened on row 5 now acts on row 4.
        if (auto at = table->indexPathForCell(*tapped))
            table->commitDelete(*at);
    });
}

void TableView::commitDelete(const IndexPath& path)
{
    auto self = sharedView();
    if (auto dataSource = dataSource_.lock())
        dataSource->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, path);
    // If the data source deleted the row in its callback, the confirmation is already closed and
    // this does nothing; otherwise it puts the button away.
    closeDeleteConfirmation();
}

void TableView::closeDeleteConfirmation()
{
    if (!confirming_)
        return;
    // Copied and cleared before the calls below, so that a delegate that leads back here finds
    // nothing open and is not told twice.
    const IndexPath path = *confirming_;
    confirming_.reset();
    // The row may be out of view and have no cell, but the delegate still hears that editing
    // ended.
    if (auto cell = cells_.visibleCell(path))
        cell->hideDeleteConfirmation();
    if (auto delegate = tableDelegate_.lock())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

} // namespace ui
