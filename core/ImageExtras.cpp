#include "core/ImageExtras.h"

#include "platform/ui/Screen.h"

gfx::Image imageWithColor(gfx::Color color)
{
    return gfx::Image::filled(color, {1, 1}, 1);
}

gfx::Image imageByScalingToSize(const gfx::Image& image, gfx::Size size)
{
    return image.scaledAspectFit(size, 1);
}

gfx::Image scaleToSizeSize(const gfx::Image& image, gfx::Size size)
{
    return image.stretched(size, 1);
}

gfx::Image screenshot()
{
    return ui::Screen::main().snapshot();
}

std::optional<gfx::Image> getPartOfImageRect(const gfx::Image& image, const gfx::Rect& rect)
{
    const double scale = image.scale();
    return image.cropped({rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale}, 1);
}

std::optional<gfx::Image> clipImageInRect(const gfx::Image& image, const gfx::Rect& rect)
{
    return image.stretched(image.size(), 1).cropped(rect, 1);
}
