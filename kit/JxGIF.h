#pragma once

#include <memory>
#include <string_view>

namespace ui {
class ImageView;
}

// An image view (0, 0, 80, 80) already playing the GIF "<name>.gif" of the application
// package, one pass lasting a quarter of the frame count times the first frame's delay.
// Nothing when the file is missing, is no GIF, or holds fewer than two frames. Main thread.
std::shared_ptr<ui::ImageView> initWithGIFName(std::string_view name);
