#pragma once

#include "platform/ui/CollectionViewCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class LongPressGestureRecognizer;
} // namespace ui

// A picture of the cover chooser: the picture filling the cell, and a tick in its corner
// (hidden until the chooser shows it). A long press calls onLongPress. Main thread only.
class BackgroundImageCollectionViewCell : public ui::CollectionViewCell {
public:
    explicit BackgroundImageCollectionViewCell(std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& hookImageView() const { return hookImageView_; }

    std::function<void()> onLongPress;

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> hookImageView_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};
