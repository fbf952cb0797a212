/*
 * Makes, resizes and crops pictures at scale 1, where a point is one pixel, and saves the share
 * picture by chaining snapshot, crop and JPEG encoding.
 */
#include "core/ImageExtras.h"

#include "core/Common.h"
#include "platform/foundation/FileManager.h"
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
    // At scale 2, a rect of {0, 64, 320, 416} cuts the pixels {0, 128, 640, 832}.
    return image.cropped({rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale}, 1);
}

void saveSharePicture(double cutTop)
{
    const auto shot = screenshot();
    const auto part = getPartOfImageRect(shot, { 0, cutTop, shot.size().width, shot.size().height - cutTop });
    const auto path = Common::GetScrrenPath();
    Common::removeItemAtPath(path);
    if (part)
        if (auto jpeg = part->jpegData(0.5))
            fnd::FileManager::defaultManager().writeAtomically(path, *jpeg);
}

std::optional<gfx::Image> clipImageInRect(const gfx::Image& image, const gfx::Rect& rect)
{
    // Redrawing at scale 1 first makes points and pixels equal, so `rect` needs no multiplying
    // here, unlike in getPartOfImageRect().
    return image.stretched(image.size(), 1).cropped(rect, 1);
}
