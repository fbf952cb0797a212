#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>

namespace ui {

class CollectionView;
class CollectionViewCell;

// What a collection view shows: counts, and a cell for each item as it comes into view (through
// CollectionView::dequeueReusableCell). An IndexPath's row is the item.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& collectionView,
                                                                                     const IndexPath& indexPath) = 0;
};

} // namespace ui
