#pragma once

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Rect.h"

#include <cstdint>
#include <vector>

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items of one size in lines: across the view (vertical scrolling) or down it (horizontal),
// as many to a line as fit between the section's insets with at least the interitem spacing;
// the room left over is spread between the items of a line, and a line of a single item is
// centred. Lines follow one another at the line spacing; sections one after another.
class CollectionViewFlowLayout {
public:
    gfx::Size itemSize() const { return itemSize_; }
    void setItemSize(gfx::Size size) { itemSize_ = size; ++revision_; }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interitemSpacing_ = spacing; ++revision_; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; ++revision_; }
    const gfx::EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(gfx::EdgeInsets insets) { sectionInset_ = insets; ++revision_; }
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection direction) { direction_ = direction; ++revision_; }

    // Grows with every change, so that a view knows to lay its items out again.
    std::uint64_t revision() const { return revision_; }

    struct Geometry {
        // frames[section][item], in content coordinates.
        std::vector<std::vector<gfx::Rect>> frames;
        gfx::Size contentSize;
    };
    // The frames of `itemCounts[section]` items in a view of `viewSize`.
    Geometry layout(const std::vector<int>& itemCounts, gfx::Size viewSize) const;

private:
    gfx::Size itemSize_{50, 50};
    double interitemSpacing_ = 10;
    double lineSpacing_ = 10;
    gfx::EdgeInsets sectionInset_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    std::uint64_t revision_ = 0;
};

} // namespace ui
