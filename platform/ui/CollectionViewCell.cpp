#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Touch.h"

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
    contentView()->setFrame(bounds());
}

void CollectionViewCell::touchesBegan(const TouchSet&, const Event&)
{
    auto self = sharedView();
    tracking_ = true;
    if (auto collection = collectionView_.lock())
        collection->cellTouchBegan(*this);
}

void CollectionViewCell::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!tracking_)
        return;
    auto self = sharedView();
    tracking_ = false;
    bool inside = true;
    for (const auto& touch : touches)
        inside = inside && bounds().contains(touch->locationInView(this));
    if (auto collection = collectionView_.lock())
        collection->cellTouchEnded(*this, inside);
}

void CollectionViewCell::touchesCancelled(const TouchSet&, const Event&)
{
    auto self = sharedView();
    tracking_ = false;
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
