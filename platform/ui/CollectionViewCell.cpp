/*
 * Follows a touch on one item's cell and decides whether it was a tap or a drag. touchesBegan
 * records the starting point, touchesMoved notes a drag, and touchesEnded or touchesCancelled
 * passes the outcome to the collection view, which owns the selection. The link to that view is
 * weak, so a cell that outlives it reports to no one.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace ui {

CollectionViewCell::CollectionViewCell(std::optional<std::string> reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier))
    , contentView_(View::create())
{
}

const std::shared_ptr<View>& CollectionViewCell::contentView()
{
    // Attached once the cell is a shared object (not yet while it is being made).
    if (!weak_from_this().expired() && contentView_->superview().get() != this)
        insertSubview(contentView_, 0);
    return contentView_;
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews()
{
    View::layoutSubviews();
    // Goes through the accessor, not the field, because the accessor attaches the content view if
    // that has not happened yet.
    contentView()->setFrame(bounds());
}

void CollectionViewCell::touchesBegan(const TouchSet& touches, const Event&)
{
    auto self = sharedView();
    tracking_ = true;
    dragged_ = false;
    if (!touches.empty())
        touchStart_ = (*touches.begin())->locationInView(nullptr);
    if (auto collection = collectionView_.lock())
        collection->cellTouchBegan(*this);
}

void CollectionViewCell::touchesMoved(const TouchSet& touches, const Event&)
{
    for (const auto& touch : touches) {
        const auto at = touch->locationInView(nullptr);
        // Once set, the flag stays for the rest of the touch, so moving out and back is still a
        // drag. Window points are used because the cell itself moves when the content scrolls.
        dragged_ = dragged_ || std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) >= PanGestureRecognizer::hysteresis;
    }
}

void CollectionViewCell::touchesEnded(const TouchSet& touches, const Event&)
{
    // Tracking is already off if the cell was retired or the touch cancelled meanwhile.
    if (!tracking_)
        return;
    auto self = sharedView();
    tracking_ = false;
    bool inside = !dragged_;
    for (const auto& touch : touches) {
        const auto at = touch->locationInView(nullptr);
        // The distance is checked again here, as the end point may differ from the last move seen.
        inside = inside && bounds().contains(touch->locationInView(this))
            && std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) < PanGestureRecognizer::hysteresis;
    }
    if (auto collection = collectionView_.lock())
        collection->cellTouchEnded(*this, inside);
}

void CollectionViewCell::touchesCancelled(const TouchSet&, const Event&)
{
    auto self = sharedView();
    tracking_ = false;
    // Reported as outside, which clears the highlight and selects nothing.
    if (auto collection = collectionView_.lock())
        collection->cellTouchEnded(*this, false);
}

std::vector<std::string> CollectionViewCell::describedState() const
{
    auto state = View::describedState();
    if (selected_)
        state.push_back("selected");
    if (highlighted_)
        state.push_back("highlighted");
    return state;
}

} // namespace ui
