#pragma once

#include "platform/graphics/Image.h"

#include <functional>
#include <vector>

namespace ui {

// The device's album, as far as the client writes to it: saved pictures are recorded in
// order, for the person at the jobclient program and for tests to see. Main thread only.
class PhotoAlbum {
public:
    // `completion` runs at the main run loop's next turn with true.
    static void saveImage(const gfx::Image& image, std::function<void(bool saved)> completion = {});
    static const std::vector<gfx::Image>& savedImages();
    // Empties the record (between tests).
    static void reset();
};

} // namespace ui
