/*
 * Shows a picture with a tick over it and turns a long press on the picture into one call of
 * onLongPress. The constructor builds the views with empty frames, layoutSubviews gives them their
 * places, and prepareForReuse clears what the previous item left, so whoever fills the cell must
 * set picture, tick and callback again.
 */
#include "account/BackgroundImageCollectionViewCell.h"

#include "core/Common.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LongPressGestureRecognizer.h"

namespace {
constexpr double kCoverHookSize = 24;
}

BackgroundImageCollectionViewCell::BackgroundImageCollectionViewCell(std::optional<std::string> reuseIdentifier)
    : ui::CollectionViewCell(std::move(reuseIdentifier))
{
    imageView_ = ui::ImageView::create(gfx::Rect{});
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    hookImageView_ = ui::ImageView::create(gfx::Rect{});
    hookImageView_->setImage(Common::packagePicture("cover_hook"));
    hookImageView_->setHidden(true);
    // The picture goes in first so that the tick is drawn over it.
    contentView()->addSubview(imageView_);
    contentView()->addSubview(hookImageView_);

    // On the picture: the cell is not a shared object yet while it is being made.
    imageView_->setUserInteractionEnabled(true);
    longPress_ = ui::LongPressGestureRecognizer::create();
    longPress_->addAction([](ui::GestureRecognizer& recognizer) {
        // A held press passes through several states; acting on Began alone gives one call per
        // press.
        if (recognizer.state() != ui::GestureRecognizerState::Began)
            return;
        // Climbs from the picture through the content view to the cell, so the closure needs no
        // pointer to the cell.
        for (auto view = recognizer.view(); view; view = view->superview()) {
            if (auto cell = std::dynamic_pointer_cast<BackgroundImageCollectionViewCell>(view)) {
                if (cell->onLongPress)
                    cell->onLongPress();
                return;
            }
        }
    });
    imageView_->addGestureRecognizer(longPress_);
}

void BackgroundImageCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    imageView_->setImage(std::nullopt);
    hookImageView_->setHidden(true);
    onLongPress = nullptr;
}

void BackgroundImageCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect area = contentView()->bounds();
    imageView_->setFrame(area);
    // In a cell of 145 × 161 the tick starts at 115, 131, which leaves 6 points free at the right
    // and below.
    hookImageView_->setFrame({area.maxX() - kCoverHookSize - 6, area.maxY() - kCoverHookSize - 6, kCoverHookSize,
                              kCoverHookSize});
}
