#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class CollectionView;

// One item of a collection view: a content view for the cell's own subviews, and the selected
// and highlighted states. Cells are reused as table cells are: a cell that left the screen goes
// back to its data source through dequeue, after prepareForReuse. Main thread only.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::optional<std::string> reuseIdentifier = std::nullopt);
    ~CollectionViewCell() override;

    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    // Where a cell's own subviews go; it fills the cell.
    const std::shared_ptr<View>& contentView();

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Called before the collection view hands the cell out again; clears both states.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    std::vector<std::string> describedState() const override;

private:
    friend class CollectionView;

    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::weak_ptr<CollectionView> collectionView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    // Where the touch came down, in window points; a touch moved past the tap slop from there is
    // a drag, never a tap on the item.
    gfx::Point touchStart_;
    bool dragged_ = false;
};

} // namespace ui
