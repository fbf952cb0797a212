#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace ui {

class CollectionView;

// Told of a person's choices in a collection view, and of its scrolling. Every method is
// optional.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { }
};

} // namespace ui
