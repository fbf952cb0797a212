#pragma once

#include "platform/graphics/Image.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace gfx {

// The frames of a GIF, each composed onto the full canvas as a player shows it.
class AnimatedImage {
public:
    // Nothing for data that is not a GIF with at least one decodable frame.
    static std::optional<AnimatedImage> decodeGif(std::span<const std::uint8_t> bytes);
    static std::optional<AnimatedImage> fromGifFile(const std::filesystem::path& path);

    const std::vector<Image>& frames() const { return frames_; }
    // Seconds per frame as players read them: a delay of 0.01 s or less counts as 0.1 s.
    const std::vector<double>& delays() const { return delays_; }
    std::size_t frameCount() const { return frames_.size(); }
    double firstFrameDelay() const { return delays_.front(); }
    bool isAnimated() const { return frames_.size() >= 2; }

private:
    AnimatedImage(std::vector<Image> frames, std::vector<double> delays)
        : frames_(std::move(frames)), delays_(std::move(delays)) {}

    std::vector<Image> frames_;
    std::vector<double> delays_;
};

} // namespace gfx
