#pragma once

#include <cstdint>
#include <vector>

namespace graphics_test {

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;  // 0: the whole canvas
    int height = 0;
    int colorIndex = 0; // into red, green, blue, white
    int delayHundredths = 10;
    int disposal = 1;   // leave in place
    int transparentIndex = -1;
    bool interlaced = false;
};

// A GIF of the canvas size with the frames, written with giflib.
std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<GifFrame>& frames);

} // namespace graphics_test
