#pragma once

#include "platform/ui/CellPool.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionViewDelegate;

// Items in sections placed by a flow layout, asked of a data source. Only the items in view
// have cells; a cell that scrolls away goes into a queue by its reuse identifier, from which the
// data source dequeues it for another item. Counts are asked when the data is (re)loaded or the
// layout changed, cells as items come into view. A person's tap on an item selects it and tells
// the delegate. Main thread only.
class CollectionView : public ScrollView {
public:
    using CellFactory = CellPool<CollectionViewCell>::Factory;

    static std::shared_ptr<CollectionView> create(const gfx::Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    ~CollectionView() override;

    // Changes to it take effect at the next layout pass.
    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    // Forgets every cell and asks the data source again. Clears the selection.
    void reloadData();
    // As last loaded.
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // Content coordinates; empty for an item that does not exist.
    gfx::Rect rectForItemAtIndexPath(const IndexPath& path);
    // The item whose frame holds the point (content coordinates); nothing between items.
    std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);
    // Cells in view only.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // In item order.
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();

    // From code: the delegate is not told.
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void selectItemAtIndexPath(const IndexPath& path, bool animated);
    void deselectItemAtIndexPath(const IndexPath& path, bool animated);

    // A factory (or a cell class) registered under an identifier makes a cell when the queue has
    // none.
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    template <typename Cell>
    void registerCellClass(const std::string& identifier)
    {
        registerCellFactory(identifier, [](const std::string& reuseIdentifier) {
            return std::make_shared<Cell>(reuseIdentifier);
        });
    }
    // A queued cell, else a new one from the registered factory; nothing when neither exists.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& path);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    friend class CollectionViewCell;

    void ensureLoaded();
    void tile();
    bool isValid(const IndexPath& path) const;
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
    void cellTouchBegan(CollectionViewCell& cell);
    void cellTouchEnded(CollectionViewCell& cell, bool inside);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;

    bool needsReload_ = true;
    bool tiling_ = false;
    std::uint64_t layoutRevision_ = 0;
    gfx::Size laidOutSize_;
    std::vector<int> counts_;
    CollectionViewFlowLayout::Geometry geometry_;
    CellPool<CollectionViewCell> cells_;
};

} // namespace ui
