/*
 * Builds a new image whose pixels take the tint's colour, with their own alpha multiplied by the
 * tint's; pixel size and scale carry over.
 */
#include "platform/ui/internal/ImageTint.h"

namespace ui::internal {

gfx::Image tintedImage(const gfx::Image& image, gfx::Color color)
{
    gfx::Image::Pixels pixels = image.pixels();
    for (auto& pixel : pixels) {
        // The top byte is the alpha: 0x80 gives 128/255, about 0.5, so a tint of alpha 0.5 ends
        // near 0.25.
        const double alpha = static_cast<double>(pixel >> 24) / 255.0;
        pixel = color.withAlpha(color.alpha * alpha).premultipliedArgb();
    }
    return gfx::Image::fromPixels(image.pixelWidth(), image.pixelHeight(), std::move(pixels), image.scale());
}

} // namespace ui::internal
