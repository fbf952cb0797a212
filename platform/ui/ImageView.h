#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <vector>

namespace fnd {
class Timer;
}

namespace ui {

// Shows an image by its content mode, or plays a sequence of images. Takes no touches unless
// told to.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::optional<gfx::Image> image = std::nullopt);
    static std::shared_ptr<ImageView> create(const gfx::Rect& frame);
    explicit ImageView(const gfx::Rect& frame = {});
    ~ImageView() override;

    const std::optional<gfx::Image>& image() const { return image_; }
    void setImage(std::optional<gfx::Image> image) { image_ = std::move(image); }
    const std::optional<gfx::Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::optional<gfx::Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Played in order over the duration (seconds for one pass; 0 means 1/30 s a frame), the
    // given number of times (0 for ever), on the main run loop's clock.
    const std::vector<gfx::Image>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<gfx::Image> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The frame shown while animating; nothing otherwise.
    std::optional<std::size_t> currentAnimationFrame() const;

    // What is drawn now: the animation's frame, else the highlighted image while highlighted,
    // else the image.
    std::optional<gfx::Image> displayedImage() const;

    // The image's size.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;

    // Where an image of `imageSize` goes in `bounds` by the content mode.
    static gfx::Rect rectForContentMode(ContentMode mode, gfx::Size imageSize, const gfx::Rect& bounds);

private:
    void advanceFrame();

    std::optional<gfx::Image> image_;
    std::optional<gfx::Image> highlightedImage_;
    bool highlighted_ = false;
    std::vector<gfx::Image> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    std::size_t frame_ = 0;
    std::size_t framesShown_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
};

} // namespace ui
