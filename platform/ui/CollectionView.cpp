/*
 * Shows a data source's items in a scrolling view while keeping cells just for the frames that
 * meet the bounds. ensureLoaded brings the counts, the geometry and the content size up to date;
 * tile then retires cells that left the bounds and asks the data source for those missing. Layout
 * passes and offset changes both lead to tile, and needsReload_ decides whether the counts are
 * asked again. Cells report their touches to cellTouchBegan and cellTouchEnded, which turn a tap
 * into a selection and delegate calls.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/CollectionViewDelegate.h"

#include <algorithm>

namespace ui {

std::shared_ptr<CollectionView> CollectionView::create(const gfx::Rect& frame,
                                                       std::shared_ptr<CollectionViewFlowLayout> layout)
{
    return std::make_shared<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame)
    , layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>())
{
    setBackgroundColor(gfx::Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    // Copied before the next line moves the argument away.
    collectionDelegate_ = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void CollectionView::reloadData()
{
    // Holds the view through the layout below, which runs data source code that could drop the
    // last outside reference.
    auto self = sharedView();
    // Cells are retired before the layout pass at the end, so the data source can dequeue them
    // again during it.
    for (auto& [path, cell] : cells_.visible)
        enqueue(cell);
    cells_.visible.clear();
    // Selected paths are positions, and after a reload the same position may be another item.
    cells_.selected.clear();
    needsReload_ = true;
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::ensureLoaded()
{
    const gfx::Size size = bounds().size;
    // Scrolling alone changes neither the revision nor the size, so it stops here. A resize from
    // 320x480 to 480x320 goes on to a new layout but keeps the counts.
    if (!needsReload_ && layoutRevision_ == layout_->revision() && laidOutSize_ == size)
        return;
    if (needsReload_) {
        // With the data source gone the counts stay empty, which gives no sections and no frames.
        // A negative count is taken as zero.
        counts_.clear();
        if (auto dataSource = dataSource_.lock()) {
            const int sections = std::max(0, dataSource->numberOfSectionsInCollectionView(*this));
            for (int section = 0; section < sections; ++section)
                counts_.push_back(std::max(0, dataSource->collectionViewNumberOfItemsInSection(*this, section)));
        }
        needsReload_ = false;
    }
    // Recorded before the offset is adjusted below: if that leads back here through
    // contentOffsetDidChange and tile, the inner call finds everything current and returns.
    layoutRevision_ = layout_->revision();
    laidOutSize_ = size;
    geometry_ = layout_->layout(counts_, size);
    setContentSize(geometry_.contentSize);
    // Content that shrank below the offset would leave nothing in view.
    const gfx::Point maximum = maximumContentOffset();
    const gfx::Point offset = contentOffset();
    // An offset y of 900 with a new maximum of 400 becomes 400. The minimum is applied last, so it
    // wins should the maximum lie below it. During tracking the offset is left alone.
    if (!isTracking() && (offset.x > maximum.x || offset.y > maximum.y))
        setContentOffset({std::max(minimumContentOffset().x, std::min(offset.x, maximum.x)),
                          std::max(minimumContentOffset().y, std::min(offset.y, maximum.y))});
}

int CollectionView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section)
{
    ensureLoaded();
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[static_cast<std::size_t>(section)] : 0;
}

// Checks against the frames as last laid out, since those are what callers index; run ensureLoaded
// first.
bool CollectionView::isValid(const IndexPath& path) const
{
    return path.section >= 0 && path.section < static_cast<int>(geometry_.frames.size()) && path.row >= 0
        && path.row < static_cast<int>(geometry_.frames[static_cast<std::size_t>(path.section)].size());
}

gfx::Rect CollectionView::rectForItemAtIndexPath(const IndexPath& path)
{
    ensureLoaded();
    if (!isValid(path))
        return {};
    return geometry_.frames[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
}

// Searches in section and item order, so where frames overlap the earlier item is returned.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point point)
{
    ensureLoaded();
    for (std::size_t section = 0; section < geometry_.frames.size(); ++section) {
        const auto& frames = geometry_.frames[section];
        for (std::size_t item = 0; item < frames.size(); ++item) {
            if (frames[item].contains(point))
                return IndexPath{static_cast<int>(section), static_cast<int>(item)};
        }
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path)
{
    layoutIfNeeded();
    return cells_.visibleCell(path);
}

// Runs no layout pass, unlike cellForItemAtIndexPath, so the answer is as of the last tiling.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    return cells_.pathOf(cell);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    layoutIfNeeded();
    return cells_.visiblePaths();
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    layoutIfNeeded();
    return cells_.visibleCells();
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    return {cells_.selected.begin(), cells_.selected.end()};
}

void CollectionView::selectItemAtIndexPath(const IndexPath& path, bool)
{
    ensureLoaded();
    if (!isValid(path))
        return;
    if (!allowsMultipleSelection_) {
        // The list is a copy, so deselecting can change the set while the loop runs.
        for (const auto& old : indexPathsForSelectedItems()) {
            if (old != path)
                deselectItemAtIndexPath(old, false);
        }
    }
    // The path is kept even when the item has no cell; tile applies the state when the cell comes
    // into view.
    cells_.selected.insert(path);
    if (auto cell = cells_.visibleCell(path))
        cell->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool)
{
    cells_.deselect(path);
}

void CollectionView::registerCellFactory(const std::string& identifier, CellFactory factory)
{
    cells_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    return cells_.dequeue(identifier);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell)
{
    // A touch still down on a retired cell must not count as a tap; touchesEnded ignores a cell
    // that is not tracking.
    if (cell)
        cell->tracking_ = false;
    cells_.retire(cell, this);
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::contentOffsetDidChange()
{
    ScrollView::contentOffsetDidChange();
    // With a reload pending, tiling waits for the layout pass instead of asking the data source in
    // the middle of a scroll.
    if (!needsReload_)
        tile();
}

void CollectionView::tile()
{
    // The data source may call back into methods that lay out, and ensureLoaded may move the
    // offset; a nested pass would change the cells under this one.
    if (tiling_)
        return;
    auto self = sharedView();
    tiling_ = true;
    ensureLoaded();
    // Read after ensureLoaded, which may have moved the offset. With frames 50 high at y 0, 60 and
    // 120, bounds from 55 to 115 need just the middle item.
    const gfx::Rect shown = bounds();
    std::vector<IndexPath> needed;
    for (std::size_t section = 0; section < geometry_.frames.size(); ++section) {
        const auto& frames = geometry_.frames[section];
        for (std::size_t item = 0; item < frames.size(); ++item) {
            if (frames[item].intersects(shown))
                needed.push_back({static_cast<int>(section), static_cast<int>(item)});
        }
    }
    // The loops above add paths in ascending order, as the binary search requires. Retiring comes
    // before the requests below so that the cells freed here can be reused for them.
    cells_.dropVisibleUnless([&](const IndexPath& path) { return std::binary_search(needed.begin(), needed.end(), path); },
        [this](const std::shared_ptr<CollectionViewCell>& cell) { enqueue(cell); });
    auto dataSource = dataSource_.lock();
    auto me = std::static_pointer_cast<CollectionView>(self);
    for (const auto& path : needed) {
        const gfx::Rect frame = geometry_.frames[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
        // An item that already has a cell is only moved to its frame; the data source is not asked
        // again. This name hides the bounds rect of the same name.
        if (auto shown = cells_.visibleCell(path)) {
            shown->setFrame(frame);
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->collectionViewCellForItemAtIndexPath(*this, path);
        // Nothing is placed for a null cell, so the item stays blank and is asked for again at the
        // next tiling.
        if (!cell)
            continue;
        cell->collectionView_ = me;
        cell->setFrame(frame);
        // Set after the data source returns the cell, because prepareForReuse clears the state of
        // a reused one.
        cell->setSelected(cells_.selected.count(path) > 0);
        addSubview(cell);
        cell->layoutIfNeeded();
        cells_.place(path, std::move(cell));
    }
    tiling_ = false;
}

void CollectionView::cellTouchBegan(CollectionViewCell& cell)
{
    if (allowsSelection_)
        cell.setHighlighted(true);
}

void CollectionView::cellTouchEnded(CollectionViewCell& cell, bool inside)
{
    auto self = sharedView();
    // Comes before the early returns, so drags and cancelled touches lose the highlight too.
    cell.setHighlighted(false);
    if (!inside || !allowsSelection_)
        return;
    const auto path = indexPathForCell(cell);
    // The cell may have been retired, by a reload for example, since the touch began.
    if (!path)
        return;
    auto delegate = collectionDelegate_.lock();
    // A refusal leaves the current selection as it was; without a delegate the tap is accepted.
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, *path))
        return;
    // Deselect notices go out from inside this call, so the delegate hears of them before the
    // select notice below.
    const bool selected = cells_.selectFromTap(*path, allowsMultipleSelection_, [&](const IndexPath& old) {
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, old);
    });
    if (selected && delegate)
        delegate->collectionViewDidSelectItemAtIndexPath(*this, *path);
}

} // namespace ui
