/*
 * Reads a packaged GIF into frames and hands them to an image view with a single duration for the
 * whole pass.
 */
#include "kit/JxGIF.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/AnimatedImage.h"
#include "platform/ui/ImageView.h"

std::shared_ptr<ui::ImageView> initWithGIFName(std::string_view name)
{
    auto path = fnd::Bundle::main().pathForResource(name, "gif");
    if (!path)
        return nullptr;
    auto gif = gfx::AnimatedImage::fromGifFile(*path);
    if (!gif || !gif->isAnimated())
        return nullptr;
    // Ten frames with a first delay of 0.1 seconds total 1 second, so a pass lasts 0.25; later
    // frames' delays are not read.
    const double total = static_cast<double>(gif->frameCount()) * gif->firstFrameDelay();
    auto view = ui::ImageView::create(gfx::Rect{0, 0, 80, 80});
    view->setAnimationImages(gif->frames());
    view->setAnimationDuration(total / 4);
    view->startAnimating();
    return view;
}
