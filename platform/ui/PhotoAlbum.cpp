/*
 * Appends saved images to one process-wide list, which savedImages() exposes by reference and
 * reset() empties.
 */
#include "platform/ui/PhotoAlbum.h"

#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

std::vector<gfx::Image>& album()
{
    static std::vector<gfx::Image> images;
    return images;
}

} // namespace

void PhotoAlbum::saveImage(const gfx::Image& image, std::function<void(bool saved)> completion)
{
    album().push_back(image);
    // Posted rather than called here, so completion never runs inside saveImage itself.
    if (completion)
        fnd::RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

const std::vector<gfx::Image>& PhotoAlbum::savedImages()
{
    return album();
}

void PhotoAlbum::reset()
{
    album().clear();
}

} // namespace ui
