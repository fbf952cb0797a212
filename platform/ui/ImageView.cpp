/*
 * Chooses which picture an image view shows and where it is drawn. Starting an animation sets up a
 * repeating timer whose ticks advance a frame index, and drawing and sizing both ask for the
 * currently displayed picture, so they follow the animation. The timer refers to the view weakly,
 * and stopping or destroying the view invalidates it.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ImageView> ImageView::create(std::optional<gfx::Image> image)
{
    // The frame takes the image's own size, or stays empty without one.
    gfx::Rect frame;
    if (image)
        frame.size = image->size();
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<ImageView> ImageView::create(const gfx::Rect& frame)
{
    return std::make_shared<ImageView>(frame);
}

ImageView::ImageView(const gfx::Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::~ImageView()
{
    if (timer_)
        timer_->invalidate();
}

// Can be called in mid-animation: the frame index is clamped so that it stays within the new list,
// frame 7 becoming 2 when three images remain. The running timer keeps its old interval.
void ImageView::setAnimationImages(std::vector<gfx::Image> images)
{
    animationImages_ = std::move(images);
    if (animationImages_.empty())
        stopAnimating();
    else
        frame_ = std::min(frame_, animationImages_.size() - 1);
}

void ImageView::startAnimating()
{
    if (animationImages_.empty() || animating_)
        return;
    animating_ = true;
    frame_ = 0;
    // The first frame shows at once, before any tick, so it is already counted.
    framesShown_ = 1;
    // Four images over 2 s give 0.5 s a frame; with no duration, ten images take 10/30 s, or 1/30
    // s each. Later changes to the duration wait for the next start.
    const double pass = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    const double interval = pass / static_cast<double>(animationImages_.size());
    std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(sharedView());
    timer_ = fnd::Timer::scheduled(interval > 0 ? interval : 1.0 / 30, true, [weak](fnd::Timer& timer) {
        if (auto view = weak.lock())
            view->advanceFrame();
        else
            timer.invalidate();
    });
}

void ImageView::advanceFrame()
{
    if (!animating_ || animationImages_.empty())
        return;
    // Three images played twice make 6 frames. Five ticks bring the count to 6, and the sixth
    // stops, so the last frame gets its full interval. A zero or negative repeat count gives 0,
    // which means no end.
    const std::size_t total = animationImages_.size() * static_cast<std::size_t>(std::max(0, animationRepeatCount_));
    if (total > 0 && framesShown_ >= total) {
        stopAnimating();
        return;
    }
    frame_ = (frame_ + 1) % animationImages_.size();
    ++framesShown_;
}

void ImageView::stopAnimating()
{
    // Clearing the flag makes displayedImage fall back to the highlighted or plain image.
    animating_ = false;
    frame_ = 0;
    framesShown_ = 0;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

std::optional<std::size_t> ImageView::currentAnimationFrame() const
{
    if (!animating_ || animationImages_.empty())
        return std::nullopt;
    return frame_;
}

std::optional<gfx::Image> ImageView::displayedImage() const
{
    if (auto frame = currentAnimationFrame())
        return animationImages_[*frame];
    if (highlighted_ && highlightedImage_)
        return highlightedImage_;
    return image_;
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const
{
    // The offered size is ignored; with nothing to show the result is zero.
    auto shown = displayedImage();
    return shown ? shown->size() : gfx::Size{};
}

gfx::Rect ImageView::rectForContentMode(ContentMode mode, gfx::Size imageSize, const gfx::Rect& bounds)
{
    const double w = imageSize.width;
    const double h = imageSize.height;
    // Keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0)
        return bounds;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const double sx = bounds.width() / w;
        const double sy = bounds.height() / h;
        // For a 100 by 50 image in 200 by 200, the ratios are 2 and 4. Fit takes 2, giving 200 by
        // 100 at y 50; fill takes 4, giving 400 by 200 at x -100, overhanging both sides.
        const double factor = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const double dw = w * factor;
        const double dh = h * factor;
        return {bounds.x() + (bounds.width() - dw) / 2, bounds.y() + (bounds.height() - dh) / 2, dw, dh};
    }
    default:
        break;
    }
    // The other modes keep the image's size. Each axis starts centred and moves only if the mode
    // names an edge on it, so Top stays centred across. A larger image overhangs the bounds.
    double x = bounds.x() + (bounds.width() - w) / 2;
    double y = bounds.y() + (bounds.height() - h) / 2;
    if (mode == ContentMode::Left || mode == ContentMode::TopLeft || mode == ContentMode::BottomLeft)
        x = bounds.x();
    if (mode == ContentMode::Right || mode == ContentMode::TopRight || mode == ContentMode::BottomRight)
        x = bounds.maxX() - w;
    if (mode == ContentMode::Top || mode == ContentMode::TopLeft || mode == ContentMode::TopRight)
        y = bounds.y();
    if (mode == ContentMode::Bottom || mode == ContentMode::BottomLeft || mode == ContentMode::BottomRight)
        y = bounds.maxY() - h;
    return {x, y, w, h};
}

void ImageView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    auto shown = displayedImage();
    if (!shown)
        return;
    painter.drawImage(*shown, rectForContentMode(contentMode(), shown->size(), rect));
}

} // namespace ui
