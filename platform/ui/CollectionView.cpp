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
    collectionDelegate_ = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void CollectionView::reloadData()
{
    auto self = sharedView();
    for (auto& [path, cell] : visible_)
        enqueue(cell);
    visible_.clear();
    selected_.clear();
    needsReload_ = true;
    setNeedsLayout();
    layoutIfNeeded();
}

void CollectionView::ensureLoaded()
{
    const gfx::Size size = bounds().size;
    if (!needsReload_ && layoutRevision_ == layout_->revision() && laidOutSize_ == size)
        return;
    if (needsReload_) {
        counts_.clear();
        if (auto dataSource = dataSource_.lock()) {
            const int sections = std::max(0, dataSource->numberOfSectionsInCollectionView(*this));
            for (int section = 0; section < sections; ++section)
                counts_.push_back(std::max(0, dataSource->collectionViewNumberOfItemsInSection(*this, section)));
        }
        needsReload_ = false;
    }
    layoutRevision_ = layout_->revision();
    laidOutSize_ = size;
    geometry_ = layout_->layout(counts_, size);
    setContentSize(geometry_.contentSize);
    // Content that shrank below the offset would leave nothing in view.
    const gfx::Point maximum = maximumContentOffset();
    const gfx::Point offset = contentOffset();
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
    auto found = visible_.find(path);
    return found == visible_.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (const auto& [path, shown] : visible_) {
        if (shown.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_)
        paths.push_back(path);
    return paths;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [path, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    return {selected_.begin(), selected_.end()};
}

void CollectionView::selectItemAtIndexPath(const IndexPath& path, bool)
{
    ensureLoaded();
    if (!isValid(path))
        return;
    if (!allowsMultipleSelection_) {
        for (const auto& old : indexPathsForSelectedItems()) {
            if (old != path)
                deselectItemAtIndexPath(old, false);
        }
    }
    selected_.insert(path);
    if (auto found = visible_.find(path); found != visible_.end())
        found->second->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool)
{
    selected_.erase(path);
    if (auto found = visible_.find(path); found != visible_.end())
        found->second->setSelected(false);
}

void CollectionView::registerCellFactory(const std::string& identifier, CellFactory factory)
{
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    auto queue = queues_.find(identifier);
    if (queue != queues_.end() && !queue->second.empty()) {
        auto cell = std::move(queue->second.back());
        queue->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end() || !factory->second)
        return nullptr;
    return factory->second(identifier);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell)
{
    if (!cell)
        return;
    if (cell->superview().get() == this)
        cell->removeFromSuperview();
    cell->setHighlighted(false);
    cell->tracking_ = false;
    if (cell->reuseIdentifier())
        queues_[*cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::contentOffsetDidChange()
{
    ScrollView::contentOffsetDidChange();
    if (!needsReload_)
        tile();
}

void CollectionView::tile()
{
    if (tiling_)
        return;
    auto self = sharedView();
    tiling_ = true;
    ensureLoaded();
    const gfx::Rect shown = bounds();
    std::vector<IndexPath> needed;
    for (std::size_t section = 0; section < geometry_.frames.size(); ++section) {
        const auto& frames = geometry_.frames[section];
        for (std::size_t item = 0; item < frames.size(); ++item) {
            if (frames[item].intersects(shown))
                needed.push_back({static_cast<int>(section), static_cast<int>(item)});
        }
    }
    std::vector<IndexPath> leaving;
    for (const auto& [path, cell] : visible_) {
        if (!std::binary_search(needed.begin(), needed.end(), path))
            leaving.push_back(path);
    }
    for (const auto& path : leaving) {
        enqueue(visible_[path]);
        visible_.erase(path);
    }
    auto dataSource = dataSource_.lock();
    auto me = std::static_pointer_cast<CollectionView>(self);
    for (const auto& path : needed) {
        const gfx::Rect frame = geometry_.frames[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
        if (auto found = visible_.find(path); found != visible_.end()) {
            found->second->setFrame(frame);
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->collectionViewCellForItemAtIndexPath(*this, path);
        if (!cell)
            continue;
        cell->collectionView_ = me;
        cell->setFrame(frame);
        cell->setSelected(selected_.count(path) > 0);
        addSubview(cell);
        cell->layoutIfNeeded();
        visible_[path] = std::move(cell);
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
    cell.setHighlighted(false);
    if (!inside || !allowsSelection_)
        return;
    const auto path = indexPathForCell(cell);
    if (!path)
        return;
    auto delegate = collectionDelegate_.lock();
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, *path))
        return;
    if (allowsMultipleSelection_ && selected_.count(*path)) {
        deselectItemAtIndexPath(*path, false);
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, *path);
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const auto& old : indexPathsForSelectedItems()) {
            if (old == *path)
                continue;
            deselectItemAtIndexPath(old, false);
            if (delegate)
                delegate->collectionViewDidDeselectItemAtIndexPath(*this, old);
        }
    }
    selected_.insert(*path);
    cell.setSelected(true);
    if (delegate)
        delegate->collectionViewDidSelectItemAtIndexPath(*this, *path);
}

} // namespace ui
